#include "core/base/CommPropertiesText.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using Values = std::vector<std::string>;

Values row(const CommProperties &p, int number)
{
    return describeCommProperties(p)[static_cast<std::size_t>(number - 1)].values;
}

} // namespace

TEST(CommPropertiesText, CaptionsAndSingleValueRows)
{
    CommProperties p;
    const auto rows = describeCommProperties(p);
    ASSERT_EQ(rows.size(), 11u);
    const char *captions[] = {"Maximum Tx Queue",   "Maximum Rx Queue",    "Maximum Baud Rate",
                              "Capabilities",       "Settable Parameters", "Settable Baud Rates",
                              "Settable Data bits", "Settable Stop bits",  "Settable Parity",
                              "Current Tx Queue",   "Current Rx Queue"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].caption, captions[i]);
    // Zero queues, and lists with no bit set are empty cells.
    EXPECT_EQ(rows[0].values, Values{"none"});
    EXPECT_EQ(rows[1].values, Values{"none"});
    EXPECT_EQ(rows[3].values, Values{""});
    EXPECT_EQ(rows[4].values, (Values{"", ""}));
    EXPECT_EQ(rows[5].values, Values{""});
    EXPECT_EQ(rows[6].values, Values{""});
    EXPECT_EQ(rows[9].values, Values{"Unavailable"});
    EXPECT_EQ(rows[10].values, Values{"Unavailable"});

    p.maxTxQueue = 4096;
    p.currentRxQueue = 16;
    EXPECT_EQ(row(p, 1), Values{"4096"});
    EXPECT_EQ(row(p, 11), Values{"16"});
}

TEST(CommPropertiesText, MaximumBaudIsLookedUpExactly)
{
    const struct {
        uint32_t value;
        const char *text;
    } cases[] = {
        {baud075, "75bps"},
        {baud134_5, "134.5bps"},
        {baud1800, "1800bps"},
        {baud7200, "7200bps"},
        {baud14400, "14.4Kbps"},
        {baud56k, "56Kbps"},
        {baud128k, "128Kbps"},
        {baud115200, "115.2Kbps"},
        {baud57600, "57.6Kbps"},
        {baudUser, "Programmable baud rates available"},
        {baud9600 | baud19200, "unrecognised"},
        {0, "unrecognised"},
    };
    for (const auto &c : cases) {
        CommProperties p;
        p.maxBaud = c.value;
        EXPECT_EQ(row(p, 3), Values{c.text}) << std::hex << c.value;
    }
}

TEST(CommPropertiesText, EveryCapabilityGoesOnOverThreeColumns)
{
    CommProperties p;
    p.provCapabilities = 0x3FF;
    const Values values = row(p, 4);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], "DTR/DSR, RTS/CTS, RLSD, Parity check, XON/XOFF, ");
    EXPECT_EQ(values[0].size(), 48u);
    EXPECT_EQ(values[1], "Set XON/XOFF, Interval timeouts, Total timeouts, ");
    EXPECT_EQ(values[2], "Special 16 bit mode, Special character support");

    // The first group always stays in the first column, which ends the list without its separator
    // when nothing follows.
    p.provCapabilities = pcfDtrDsr | pcfXonXoff;
    EXPECT_EQ(row(p, 4), Values{"DTR/DSR, XON/XOFF"});
    p.provCapabilities = pcfSpecialChars;
    EXPECT_EQ(row(p, 4), Values{"Special character support"});
}

TEST(CommPropertiesText, EverySettableRateTakesAFourthColumn)
{
    CommProperties p;
    p.settableBaud = 0xFFFFFFFF;
    const Values values = row(p, 6);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], "75bps, 110bps, 134.5bps, 150bps, 300bps, 600bps, ");
    EXPECT_EQ(values[1], "1200bps, 2400bps, 4800bps, 9600bps, 14.4Kbps, ");
    EXPECT_EQ(values[2], "19.2Kbps, 38.4Kbps, 56Kbps, 57.6Kbps, 115.2Kbps, ");
    EXPECT_EQ(values[3], "128Kbps, programmable");
    EXPECT_EQ(commPropertiesColumnCount(describeCommProperties(p)), 4u);

    // 1800 and 7200 baud have no entry.
    p.settableBaud = baud1800 | baud7200 | baud9600;
    EXPECT_EQ(row(p, 6), Values{"9600bps"});
}

TEST(CommPropertiesText, SettableParametersAndTheShortLists)
{
    CommProperties p;
    p.settableParams = 0x7F;
    EXPECT_EQ(row(p, 5), (Values{"Parity, Baud, Data bits, Stop bits, Handshaking, ", "Parity check, RLSD"}));
    p.settableParams = spBaud;
    EXPECT_EQ(row(p, 5), (Values{"Baud, ", ""}));

    p.settableData = 0x3F;
    p.settableStopParity = 0x1F07;
    EXPECT_EQ(row(p, 7), Values{"5, 6, 7, 8, 16, wide path"});
    EXPECT_EQ(row(p, 8), Values{"1, 1.5, 2"});
    EXPECT_EQ(row(p, 9), Values{"none, odd, even, mark, space"});
    p.settableStopParity = stopBits20 | parityEven;
    EXPECT_EQ(row(p, 8), Values{"2"});
    EXPECT_EQ(row(p, 9), Values{"even"});
}
