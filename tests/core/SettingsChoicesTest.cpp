#include "core/settings/SettingsChoices.h"

#include <gtest/gtest.h>

namespace sc = settingsChoices;

TEST(SettingsChoicesTest, SerialListsShowStoredValuesAndStoreTheirEntries)
{
    struct Case {
        const char *what;
        int stored;
        int shown;
        int storedBack;
    };
    const Case cases[] = {
        {"comms RS-232", 0, sc::commsModeIndex(0), sc::commsModes().valueOf(0, -1)},
        {"comms modem", 3, sc::commsModeIndex(3), sc::commsModes().valueOf(2, -1)},
        {"baud 9600", 9600, sc::baudRateIndex(9600), sc::baudRateOf(6)},
        {"baud unknown", 1000, sc::baudRateIndex(1000), sc::baudRateOf(sc::baudRateIndex(1000))},
        {"baud none chosen", 0, 4, sc::baudRateOf(-1)},
        {"parity none", 0, sc::parityIndex(0), sc::parityOf(2)},
        {"parity odd", 1, sc::parityIndex(1), sc::parityOf(3)},
        {"parity mark", 3, sc::parityIndex(3), sc::parityOf(1)},
        {"parity other", 9, sc::parityIndex(9), sc::parityOf(-1)},
        {"stop 1.5", 1, sc::stopBitsIndex(1), sc::stopBitsOf(1)},
        {"stop other", 7, sc::stopBitsIndex(7), sc::stopBitsOf(-1)},
    };
    const int expectedShown[] = {0, 2, 6, 4, 4, 2, 3, 1, 0, 1, 0};
    const int expectedBack[] = {0, 3, 9600, 2400, 2400, 0, 1, 3, 2, 1, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].shown, expectedShown[i]) << cases[i].what;
        EXPECT_EQ(cases[i].storedBack, expectedBack[i]) << cases[i].what;
    }
    EXPECT_EQ(sc::parities().entries[static_cast<std::size_t>(sc::parityIndex(2))], "EVEN");
    EXPECT_EQ(sc::serialPorts().size(), 255u);
    EXPECT_EQ(sc::serialPorts().back(), "COM255");
}

TEST(SettingsChoicesTest, ValuesWithoutAnEntryShowNoneAndAreKept)
{
    struct Case {
        const sc::ValueList &list;
        int stored;
        int index;
        int chosenIndex;
        int storedBack;
    };
    const Case cases[] = {
        {sc::onOff(), 2, -1, -1, 2}, // "ntp" has no entry and stays "ntp"
        {sc::onOff(), 2, -1, 0, 0},  // choosing "ON" stores on
        {sc::onOff(), 1, 1, 1, 1},
        {sc::luminanceLevels(), 255, 0, 0, 255},
        {sc::luminanceLevels(), 7, 7, 7, 7},
        {sc::luminanceLevels(), 40, -1, -1, 40},
        {sc::priorityClasses(), 256, 0, 2, 32},
        {sc::priorityClasses(), 16384, -1, -1, 16384},
        {sc::threadPriorities(), 2, 1, 6, -15},
        {sc::threadPriorities(), 3, -1, -1, 3},
        {sc::broadcastMethods(), 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.list.indexOf(c.stored), c.index) << c.stored;
        EXPECT_EQ(c.list.valueOf(c.chosenIndex, c.stored), c.storedBack) << c.stored;
    }
}

TEST(SettingsChoicesTest, TimerResolutionStepsRoundWithinOneToTen)
{
    const int cases[][3] = {{10, 1, 1}, {1, -1, 10},  {5, 1, 6},  {5, -1, 4},
                            {50, 1, 1}, {50, -1, 49}, {0, -1, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(sc::stepTimerResolution(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(SettingsChoicesTest, TimingRowsGiveTwentyRangesInKeyOrder)
{
    const auto &rows = sc::timingRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(sc::timingRowCount));
    EXPECT_STREQ(rows[1].label, "F3   Serial Reply Timeout (ms)");
    EXPECT_EQ(rows[1].minimum, 30);
    EXPECT_EQ(rows[2].minimum, 6);
    EXPECT_STREQ(rows[17].key, "H");
    EXPECT_EQ(rows[17].maximum, 300);
    EXPECT_EQ(sc::clampTo(10, rows[1].minimum, rows[1].maximum), 30);
    EXPECT_EQ(sc::clampTo(4000000, rows[0].minimum, rows[0].maximum), 3600000);
}
