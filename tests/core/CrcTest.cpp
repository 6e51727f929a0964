#include "core/base/Crc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Catalogue CRCs written in their usual published forms, independent of the routines under test.

// CRC-16/XMODEM: width 16, poly 0x1021, init 0, not reflected, no final XOR (check 0x31C3).
uint16_t xmodem(const std::string &bytes)
{
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int i = 0; i < 8; ++i)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// CRC-12/DECT: width 12, poly 0x80F, init 0, not reflected, no final XOR (check 0xF5B).
uint16_t dect(const std::string &bytes)
{
    uint16_t crc = 0;
    for (unsigned char byte : bytes) {
        crc ^= static_cast<uint16_t>(byte << 4);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x800) ? ((crc << 1) ^ 0x80F) & 0xFFF : (crc << 1) & 0xFFF;
    }
    return crc;
}

// CRC-16/X-25 (the IBM SDLC FCS): reflected poly 0x8408, init 0xFFFF, complemented (check 0x906E).
uint16_t x25(const std::string &bytes)
{
    uint16_t crc = 0xFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    return static_cast<uint16_t>(~crc);
}

// Shifts n zero bits into a 12-bit remainder register.
uint16_t shiftZeros12(uint16_t reg, int n)
{
    for (int i = 0; i < n; ++i)
        reg = (reg & 0x800) ? ((reg << 1) ^ 0x80F) & 0xFFF : (reg << 1) & 0xFFF;
    return reg;
}

uint16_t swapped(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

std::string randomBytes(std::mt19937 &random, size_t maxLength)
{
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length(random), '\0');
    for (char &c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

uint16_t crc12(const std::string &bytes)
{
    return calculateCrc12(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

TEST(Crc, CheckValuesAndEdgeCases)
{
    struct Case {
        std::string input;
        uint16_t crc12;
        uint16_t crc16;
        uint16_t fcs;
    };
    const Case cases[] = {
        {"123456789", 0xF25, 0xBEEF, 0x6E90},
        {"abc", 0x6E4, 0x1EE4, swapped(x25("abc"))},
        {"", 0, 0, 0},
        // No polynomial step within one byte, and the top bit is never sign-extended.
        {"\x80", 0x080, 0x0080, swapped(x25("\x80"))},
        {"\xFF", 0x0FF, 0x00FF, swapped(x25("\xFF"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(crc12(c.input), c.crc12);
        EXPECT_EQ(calculateCrc16(c.input), c.crc16);
        EXPECT_EQ(calculateFcs(c.input), c.fcs);
    }
}

TEST(Crc, ReferencesMatchTheirPublishedCheckValues)
{
    EXPECT_EQ(xmodem("123456789"), 0x31C3);
    EXPECT_EQ(dect("123456789"), 0xF5B);
    EXPECT_EQ(x25("123456789"), 0x906E);
}

TEST(Crc, MatchCatalogueCrcsOverRandomInputs)
{
    const std::string zeros(2, '\0');
    EXPECT_EQ(calculateCrc16("123456789" + zeros), 0x31C3);
    // 16 zero bits after the message: the DECT remainder (12 zero bits) moved on by 4 more.
    EXPECT_EQ(crc12("123456789" + zeros), shiftZeros12(0xF5B, 4));

    std::mt19937 random(12345);
    for (int i = 0; i < 2000; ++i) {
        const std::string bytes = randomBytes(random, 300);
        SCOPED_TRACE(i);
        ASSERT_EQ(calculateCrc16(bytes + zeros), xmodem(bytes));
        ASSERT_EQ(crc12(bytes + zeros), shiftZeros12(dect(bytes), 4));
        ASSERT_EQ(calculateFcs(bytes), swapped(x25(bytes)));
    }
}

TEST(Crc, EveryByteFormGivesTheSameValue)
{
    const std::string text = "\x01\x7F\x80\xFE\xFFhello";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    const uint16_t fcs = calculateFcs(text);
    EXPECT_EQ(calculateFcs(bytes), fcs);
    EXPECT_EQ(calculateFcsRange(text.begin(), text.end()), fcs);
    EXPECT_EQ(calculateFcsRange(bytes.cbegin(), bytes.cend()), fcs);
    EXPECT_EQ(calculateFcsRange(text.data(), text.data() + text.size()), fcs);
    EXPECT_EQ(calculateFcsRange(bytes.data(), bytes.data() + bytes.size()), fcs);
    // A received frame is checked on its own bytes: the FCS over all but the trailing two.
    EXPECT_EQ(calculateFcsRange(text.begin() + 1, text.end()), calculateFcs(text.substr(1)));
    EXPECT_EQ(calculateFcsRange(bytes.data(), bytes.data()), 0);

    EXPECT_EQ(calculateCrc16(bytes), calculateCrc16(text));
    EXPECT_EQ(calculateCrc12(bytes.data(), static_cast<int>(bytes.size())), crc12(text));
    EXPECT_EQ(calculateCrc12(text.data(), -1), 0);
    EXPECT_EQ(calculateCrc12(static_cast<const uint8_t *>(nullptr), 5), 0);
}
