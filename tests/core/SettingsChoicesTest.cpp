#include "core/settings/SettingsChoices.h"

#include "core/settings/Configuration.h"
#include "core/settings/SerialPortChoices.h"
#include "support/FakeSysfsTree.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>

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

// The serial dialog's ports over a sysfs tree: the ports present first, under the number that
// reaches each (its [Ports] entry, its usual number, or the lowest free one with its by-id name), then
// every other number with its path.
TEST(SettingsChoicesTest, SerialPortsPresentComeFirstWithTheirNumbersAndPaths)
{
    TempProgramFolder folder;
    FakeSysfsTree sysfs(folder.path() / "root");
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUart("ttyS1", "16", "8", true, "0"); // a slot without hardware
    sysfs.addUart("ttyS2", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addUsb("ttyUSB1", "cp210x", std::nullopt);
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    sysfs.addVirtual("tty1");
    sysfs.addById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    sysfs.addById("usb-Silicon_Labs_CP2102-if00-port0", "ttyUSB1");
    // COM3 names the FTDI converter by its by-id name; COM2 is the port in use.
    std::ofstream(folder.path() / Configuration::fileName, std::ios::binary)
        << "[Serial]\r\nPort=2\r\n[Ports]\r\nCOM3=/dev/serial/by-id/"
           "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\r\n"
           "COM9=/dev/ttyS2\r\n";
    Configuration::destroyInstance();

    const std::vector<platform::PresentSerialPort> present =
        platform::SysfsSerialPorts(sysfs.root()).listPresent();
    ASSERT_EQ(present.size(), 5u);
    EXPECT_EQ(present[3].name, "ttyUSB0");
    EXPECT_EQ(present[3].devicePath, "/dev/ttyUSB0");
    EXPECT_EQ(present[3].byIdPaths,
              std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"});
    EXPECT_TRUE(present[1].byIdPaths.empty());

    const std::vector<SerialPortChoice> choices = serialPortChoices(*Configuration::getInstance(), present);
    std::vector<std::string> first;
    for (std::size_t i = 0; i < 5; ++i) {
        first.push_back(choices[i].text());
        EXPECT_TRUE(choices[i].present) << i;
    }
    EXPECT_EQ(first, (std::vector<std::string>{
                         "COM1  /dev/ttyS0",                                                     // usual
                         "COM3  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", // [Ports]
                         "COM4  /dev/ttyACM0",                                         // free, no by-id name
                         "COM5  /dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0", // free
                         "COM9  /dev/ttyS2",                                           // [Ports] before usual
                     }));
    ASSERT_EQ(choices.size(), 255u);
    EXPECT_EQ(choices[5].text(), "COM2  /dev/ttyS1");
    EXPECT_FALSE(choices[5].present);
    EXPECT_EQ(choices[6].text(), "COM6  /dev/ttyS5");
    EXPECT_EQ(choices.back().text(), "COM255  /dev/ttyS254");

    // Nothing present: every number in order.
    const std::vector<SerialPortChoice> none = serialPortChoices(*Configuration::getInstance(), {});
    ASSERT_EQ(none.size(), 255u);
    EXPECT_EQ(none[2].text(), "COM3  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_EQ(none[8].text(), "COM9  /dev/ttyS2");
    Configuration::destroyInstance();
}
