/*
 * Unpacks the raw bytes of the indicator's status and test entries into their fields; valid is
 * left as it was.
 */
#include "devices/HdlcIndicatorEntries.h"

namespace {

constexpr uint8_t setCorrectlyBit = 0x01;
constexpr uint8_t adaptedBit = 0x02;
constexpr uint8_t faultyBit = 0x04;
constexpr uint8_t brightBit = 0x08;

} // namespace

void HdlcIndicatorStatus::take(uint8_t flags, uint8_t aspect)
{
    setCorrectly = (flags & setCorrectlyBit) != 0;
    adapted = (flags & adaptedBit) != 0;
    faulty = (flags & faultyBit) != 0;
    // Flags 0x09 give setCorrectly true and bright 1, and the other flags false.
    bright = (flags & brightBit) != 0 ? 1 : 0;
    sac = aspect;
}

void HdlcIndicatorTest::take(uint8_t aspect, uint8_t failed)
{
    passed = failed == 0;
    sac = aspect;
}
