#pragma once
#include "DeviceFixture.h"

#include "support/FakeClock.h"

#include <cstdint>
#include <vector>

// Frames and IP messages of an intelligent indicator (the EMI94xx, or the EMI part of an Int sign),
// with the catalogue's combinations of DeviceFixture: 1 BLANK, 2 STOP94, 3 REEND, 4 L40, 5 L50,
// 6 L60, 7 FLASH, 8 L70. Bit 0 of a status reply's first byte says the aspect is set correctly.
namespace indicator {

constexpr uint8_t setCorrectly = 0x01;
constexpr uint8_t adapted = 0x02;
constexpr uint8_t faulty = 0x04;

inline DataPacket set(uint8_t address, uint8_t sac)
{
    return DeviceFixture::frame(address, 0x20, 0, sac);
}
inline DataPacket test(uint8_t address, uint8_t sac)
{
    return DeviceFixture::frame(address, 0x24, 0, sac);
}
inline DataPacket status(uint8_t address, uint8_t flags, uint8_t sac)
{
    return DeviceFixture::frame(address, 0x23, flags, sac);
}
inline DataPacket testResult(uint8_t address, uint8_t sac, uint8_t result)
{
    return DeviceFixture::frame(address, 0x26, sac, result);
}
// An IP test result with the given (SAC, result) pairs.
inline DataPacket ipTestResult(const std::vector<std::pair<uint8_t, uint8_t>> &pairs)
{
    std::vector<uint8_t> bytes{0x26};
    for (const auto &[sac, result] : pairs) {
        bytes.push_back(sac);
        bytes.push_back(result);
    }
    return DeviceFixture::ipMessage(bytes);
}

// The hold of RE/END is three minutes.
constexpr uint64_t holdMs = 180'000;

} // namespace indicator
