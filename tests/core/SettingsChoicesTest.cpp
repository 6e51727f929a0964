/*
 * Tests the settings dialog's choice lists. They check how stored configuration values map to list
 * indexes and back, how the timer resolution steps, and the timing rows' ranges. They also check
 * how serial ports are listed and numbered over a fake sysfs tree that holds pseudo-terminals and
 * a written configuration file. Each test builds its inputs, calls the choice functions and
 * compares the results with expected values. The two port tests write the configuration file
 * before calling destroyInstance, and call it again when they finish.
 */
#include "core/settings/SettingsChoices.h"

#include "core/settings/Configuration.h"
#include "core/settings/SerialPortChoices.h"
#include "support/FakeSysfsTree.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sc = settingsChoices;

// Every row converts a stored value to the list index shown, and converts a chosen index back to
// the stored value.
TEST(SettingsChoicesTest, SerialListsShowStoredValuesAndStoreTheirEntries)
{
    // shown and storedBack are computed when the table is built, so each row holds results, not
    // inputs.
    struct Case {
        const char *what;
        int stored;
        int shown;
        int storedBack;
    };
    // An index of -1 means nothing was chosen. Baud 1000 shows index 4, and index 4 stores 2400,
    // as does -1, so an unmatched rate ends up as 2400. Parity 9 shows 0, parityOf(-1) stores 2,
    // and stopBitsOf(-1) stores 0.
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
    // Both expected arrays follow the order of cases, one entry per row.
    const int expectedShown[] = {0, 2, 6, 4, 4, 2, 3, 1, 0, 1, 0};
    const int expectedBack[] = {0, 3, 9600, 2400, 2400, 0, 1, 3, 2, 1, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].shown, expectedShown[i]) << cases[i].what;
        EXPECT_EQ(cases[i].storedBack, expectedBack[i]) << cases[i].what;
    }
    // The index that shows a stored parity of 2 must hold the "EVEN" entry.
    EXPECT_EQ(sc::parities().entries[static_cast<std::size_t>(sc::parityIndex(2))], "EVEN");
}

// A stored value with no entry shows -1, and valueOf(-1, stored) hands that value back unchanged.
TEST(SettingsChoicesTest, ValuesWithoutAnEntryShowNoneAndAreKept)
{
    // list refers to the tables returned by the sc functions. index is what indexOf(stored) should
    // give, and storedBack is what valueOf(chosenIndex, stored) should give.
    struct Case {
        const sc::ValueList &list;
        int stored;
        int index;
        int chosenIndex;
        int storedBack;
    };
    // The numbers show that indexes and values differ. Priority class 256 sits at index 0, and
    // index 2 stores 32. Thread priority 2 sits at index 1, and index 6 stores -15.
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

// Each row is {current value, step, expected}. From 10, a step of +1 gives 1, and from 1 or 0, a
// step of -1 gives 10. From 50, +1 gives 1 but -1 gives 49.
TEST(SettingsChoicesTest, TimerResolutionStepsRoundWithinOneToTen)
{
    const int cases[][3] = {{10, 1, 1}, {1, -1, 10},  {5, 1, 6},  {5, -1, 4},
                            {50, 1, 1}, {50, -1, 49}, {0, -1, 10}};
    for (const auto &c : cases)
        EXPECT_EQ(sc::stepTimerResolution(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// The number of rows must equal timingRowCount. The ranges are also checked through clampTo.
TEST(SettingsChoicesTest, TimingRowsGiveTwentyRangesInKeyOrder)
{
    const auto &rows = sc::timingRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(sc::timingRowCount));
    EXPECT_STREQ(rows[1].label, "F3   Serial Reply Timeout (ms)");
    EXPECT_EQ(rows[1].minimum, 30);
    EXPECT_EQ(rows[2].minimum, 6);
    EXPECT_STREQ(rows[17].key, "H");
    EXPECT_EQ(rows[17].maximum, 300);
    // Row 1 has a minimum of 30, so clampTo raises 10 to 30. Row 0 has a maximum of 3600000, which
    // caps 4000000.
    EXPECT_EQ(sc::clampTo(10, rows[1].minimum, rows[1].maximum), 30);
    EXPECT_EQ(sc::clampTo(4000000, rows[0].minimum, rows[0].maximum), 3600000);
}

// The serial dialog's ports over a sysfs tree: the ports present first and marked, under the number
// that reaches each (its [Ports] entry, its usual number, or the lowest free one with its by-id or
// by-path name), whatever their names lead to (a pseudo-terminal too), then every other number with
// its path.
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
    sysfs.addByPath("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB0");
    sysfs.addById("usb-Silicon_Labs_CP2102-if00-port0", "ttyUSB1");
    sysfs.addById("usb-Unplugged-if00-port0", "ttyUSB7"); // udev has not yet taken it away
    // Two virtual ports: one that a by-path name leads to, one that only [Ports] names.
    PtyPair named;
    // No by-id or by-path link is added for this pty, so only the COM12 line in [Ports] refers to
    // it.
    PtyPair typed;
    ASSERT_FALSE(named.path().empty());
    ASSERT_FALSE(typed.path().empty());
    sysfs.addOutside(named.path());
    sysfs.addOutside(typed.path());
    sysfs.addByPath("virtual-loop-port0", named.underDev());
    // COM3 names the FTDI converter by its by-id name; COM2 is the port in use.
    std::ofstream(folder.path() / Configuration::fileName, std::ios::binary)
        << "[Serial]\r\nPort=2\r\n[Ports]\r\nCOM3=/dev/serial/by-id/"
           "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\r\n"
           "COM9=/dev/ttyS2\r\nCOM12="
        << typed.path() << "\r\n";
    // The file has just been written, so the following getInstance call comes after that write.
    Configuration::destroyInstance();

    // The port reader is rooted at the fake tree, not the real filesystem.
    const platform::SysfsSerialPorts ports(sysfs.root());
    const std::vector<platform::PresentSerialPort> present = ports.listPresent();
    // present[5] is the pty found through its by-path link. Its name is the name under /dev that
    // the link uses, and its devicePath is the pty's own path.
    ASSERT_EQ(present.size(), 6u);
    EXPECT_EQ(present[3].name, "ttyUSB0");
    EXPECT_EQ(present[3].devicePath, "/dev/ttyUSB0");
    EXPECT_EQ(present[3].stableNames,
              (std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                                        "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"}));
    EXPECT_TRUE(present[1].stableNames.empty());
    EXPECT_EQ(present[5].name, named.underDev());
    EXPECT_EQ(present[5].devicePath, named.path());
    EXPECT_EQ(present[5].stableNames, std::vector<std::string>{"/dev/serial/by-path/virtual-loop-port0"});

    // The predicate lets a [Ports] path be marked present even when no item in present matches it,
    // as with the typed pty shown under COM12.
    const std::vector<SerialPortChoice> choices =
        serialPortChoices(*Configuration::getInstance(), present,
                          [&ports](const std::string &path) { return ports.isPresentPath(path); });
    std::vector<std::string> first;
    // The first seven choices are the present ports, sorted by number.
    for (std::size_t i = 0; i < 7; ++i) {
        first.push_back(choices[i].text());
        EXPECT_TRUE(choices[i].present) << i;
    }
    // Port=2 names ttyS1, which has no hardware, so COM2 moves down with the absent ports. ttyS2
    // keeps COM9 from [Ports]. ttyACM0, ttyUSB1 and the named pty take the free numbers 4, 5 and
    // 6.
    EXPECT_EQ(first, (std::vector<std::string>{
                         "COM1  /dev/ttyS0  (present)", // usual
                         "COM3  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0  (present)",
                         "COM4  /dev/ttyACM0  (present)",                                         // free
                         "COM5  /dev/serial/by-id/usb-Silicon_Labs_CP2102-if00-port0  (present)", // free
                         "COM6  /dev/serial/by-path/virtual-loop-port0  (present)", // free, a pty
                         "COM9  /dev/ttyS2  (present)",                             // [Ports] before usual
                         "COM12  " + typed.path() + "  (present)",                  // [Ports], a pty
                     }));
    // After the present ports, every remaining number from 1 to 255 follows in order. Number N
    // uses /dev/ttyS(N-1) unless [Ports] names another path.
    ASSERT_EQ(choices.size(), 255u);
    EXPECT_EQ(choices[7].text(), "COM2  /dev/ttyS1");
    EXPECT_FALSE(choices[7].present);
    EXPECT_EQ(choices[8].text(), "COM7  /dev/ttyS6");
    EXPECT_EQ(choices.back().text(), "COM255  /dev/ttyS254");

    // Nothing present: every number in order.
    const std::vector<SerialPortChoice> none = serialPortChoices(*Configuration::getInstance(), {});
    ASSERT_EQ(none.size(), 255u);
    EXPECT_EQ(none[2].text(), "COM3  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    EXPECT_EQ(none[8].text(), "COM9  /dev/ttyS2");
    // Clearing the instance again means later tests do not start from this test's configuration.
    Configuration::destroyInstance();
}

// Whether a path leads to a device there now: ports by the kernel's list, anything else by its node,
// links followed within the tree.
TEST(SettingsChoicesTest, APathIsPresentWhenItLeadsToADeviceThereNow)
{
    TempProgramFolder folder;
    FakeSysfsTree sysfs(folder.path() / "root");
    sysfs.addUart("ttyS0", "16", "8");
    // The final "0" argument marks this slot as empty, so ttyS1 is expected to be absent.
    sysfs.addUart("ttyS1", "16", "8", true, "0");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addById("usb-FTDI-if00-port0", "ttyUSB0");
    // This link points at ttyUSB7, which the tree never creates.
    sysfs.addById("usb-Gone-if00-port0", "ttyUSB7");
    PtyPair pty;
    sysfs.addOutside(pty.path());
    // A link to it, as socat's link= makes.
    std::filesystem::create_symlink(pty.path(), sysfs.root() / "dev/ttyV0");
    // This is a plain file, so a node that exists but is not a device still counts as absent.
    FakeSysfsTree::write(sysfs.root() / "dev/notadevice", "x");
    const platform::SysfsSerialPorts ports(sysfs.root());
    const struct {
        std::string path;
        bool present;
    } cases[] = {
        {"/dev/ttyS0", true},
        {"/dev/ttyS1", false}, // the kernel has the slot, but no UART in it
        {"/dev/serial/by-id/usb-FTDI-if00-port0", true},
        {"/dev/serial/by-id/usb-Gone-if00-port0", false},
        {pty.path(), true},
        {"/dev/ttyV0", true},
        {"/dev/notadevice", false},
        {"/dev/ttyUSB3", false},
        {"dev/ttyS0", false},
        {"", false},
    };
    // A relative path and an empty string both give false.
    for (const auto &c : cases)
        EXPECT_EQ(ports.isPresentPath(c.path), c.present) << c.path;
    // deviceOf follows the by-id link to the device node it reaches.
    EXPECT_EQ(ports.deviceOf("/dev/serial/by-id/usb-FTDI-if00-port0"), "/dev/ttyUSB0");
}
