/*
 * Tests examineSerialPort against a fake sysfs tree built under a fresh temporary folder, which
 * each test fills with UARTs, virtual ttys, broken entries or USB converters before asking what a
 * device path can do. The fixture makes the folder as it is constructed, stops the test in SetUp
 * if that failed, and removes the whole tree in TearDown.
 */
#include "platform/CommProperties.h"
#include "support/FakeSysfsTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using namespace platform;

namespace {

class CommPropertiesTest : public ::testing::Test {
protected:
    static fs::path makeRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "comm-properties-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX inside pattern's own buffer, so on success pattern holds
        // the created folder's name; an empty path tells SetUp to stop.
        return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    void SetUp() override { ASSERT_FALSE(root.empty()); }
    void TearDown() override { fs::remove_all(root); }

    // root is declared before tree, so it is initialised first and tree is built on a folder that
    // already exists.
    fs::path root = makeRoot();
    FakeSysfsTree tree{root};
};

} // namespace

TEST_F(CommPropertiesTest, PortsWithoutHardwareAreNotAccessible)
{
    tree.addUart("ttyS1", "16", "8", true, "0"); // registered, but no UART found
    tree.addVirtual("tty1");
    tree.addBroken("ttyS2");
    // The empty path and ttyS9, which has no entry at all, must fail too.
    for (const char *path : {"/dev/ttyS1", "/dev/tty1", "/dev/ttyS2", "/dev/ttyS9", ""})
        EXPECT_FALSE(examineSerialPort(root, path)) << path;
}

TEST_F(CommPropertiesTest, AUartReachesTheRateOfItsClock)
{
    tree.addUart("ttyS0", "16", "8");
    // 1843200 is 16 times 115200, the maximum the test expects, so 128k lies beyond this clock.
    FakeSysfsTree::write(tree.ttyFolder("ttyS0") / "uartclk", "1843200\n");
    const auto p = examineSerialPort(root, "/dev/ttyS0");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->maxBaud, baud115200);
    EXPECT_TRUE(p->settableBaud & baud115200);
    EXPECT_TRUE(p->settableBaud & baud075);
    EXPECT_FALSE(p->settableBaud & baud128k) << "beyond the clock";
    EXPECT_TRUE(p->settableBaud & baudUser);
    EXPECT_EQ(p->maxTxQueue, 0u);
    EXPECT_EQ(p->currentRxQueue, 0u);
    EXPECT_EQ(p->settableData, dataBits5 | dataBits6 | dataBits7 | dataBits8);
    EXPECT_EQ(p->settableStopParity & 0xFF, stopBits10 | stopBits20);
    // All five bits under the mask 0x1F00 must be set.
    EXPECT_EQ(p->settableStopParity & 0x1F00, 0x1F00);
}

TEST_F(CommPropertiesTest, AConverterWithoutClockTakesAnyRateAndALinkNamesItsPort)
{
    tree.addUsb("ttyUSB0", "ftdi_sio", "16");
    const auto p = examineSerialPort(root, "/dev/ttyUSB0");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->maxBaud, baudUser);
    EXPECT_TRUE(p->settableBaud & baud128k);

    // A stable name in /dev/serial/by-id is a link to the tty.
    fs::create_directories(root / "dev/serial/by-id");
    // An empty file gives the link a target that exists under root.
    FakeSysfsTree::write(root / "dev/ttyUSB0", "");
    fs::create_symlink(root / "dev/ttyUSB0", root / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    EXPECT_TRUE(examineSerialPort(root, (root / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0").string()));
}
