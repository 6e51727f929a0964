#include "portcontrol/SerialPortTree.h"
#include "support/FakeSysfsTree.h"
#include "support/TempProgramFolder.h"
#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SerialPortTreeTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    FakeSysfsTree sysfs{folder.path()};
    SerialPortTree tree{folder.path()};
};

TEST_F(SerialPortTreeTest, ListsThePortsPresentInNaturalOrder)
{
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUart("ttyS1", "0", std::nullopt, true, "0"); // no hardware behind it
    sysfs.addUart("ttyS10", "16", "8", false);
    sysfs.addUart("ttyS2", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    sysfs.addVirtual("tty1");
    sysfs.addVirtual("console");

    EXPECT_EQ(tree.listPorts(), (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"}));
}

TEST_F(SerialPortTreeTest, AnEntryThatCannotBeReadIsSkippedAndTheListGoesOn)
{
    sysfs.addBroken("ttyS0");
    sysfs.addBroken("ttyS5");
    sysfs.addUart(std::string(70, 'S'), "16", "8");
    sysfs.addUart("ttyS1", "16", "8");
    sysfs.addBroken("ttyS9");
    sysfs.addUsb("ttyUSB3", "ftdi_sio", "16");

    EXPECT_EQ(tree.listPorts(), (std::vector<std::string>{"ttyS1", "ttyUSB3"}));
}

TEST_F(SerialPortTreeTest, NoTtyFolderGivesAnEmptyList)
{
    EXPECT_TRUE(tree.listPorts().empty());
}

TEST_F(SerialPortTreeTest, TheDriverGivesTheKindAndTheKindTheValuesRead)
{
    sysfs.addUart("ttyS0", "16", "8\n");
    sysfs.addUart("ttyS1", "64", std::nullopt, false);
    sysfs.addUart("ttyS2", "sixteen", "99999999999999999999");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16\n");
    sysfs.addUsb("ttyUSB1", "ftdi_sio", std::nullopt);
    sysfs.addUsb("ttyUSB2", "cp210x", std::nullopt);
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    sysfs.addBroken("ttyS3");

    const std::optional<int> none;
    struct Case {
        std::string port;
        PortKind kind;
        std::optional<int> transmitFifo, receiveTrigger, latencyTimer;
    };
    const Case cases[] = {
        {"ttyS0", PortKind::StandardUart, 16, 8, none},
        {"ttyS1", PortKind::StandardUart, 64, none, none},   // no configurable trigger: not available
        {"ttyS2", PortKind::StandardUart, none, none, none}, // not numbers
        {"ttyUSB0", PortKind::UsbConverter, none, none, 16},
        {"ttyUSB1", PortKind::UsbConverter, none, none, none},
        {"ttyUSB2", PortKind::Unsupported, none, none, none}, // a converter without a latency timer
        {"ttyACM0", PortKind::Unsupported, none, none, none},
        {"ttyS3", PortKind::Unsupported, none, none, none},
        {"ttyS7", PortKind::Unsupported, none, none, none}, // not in the tree
        {"..", PortKind::Unsupported, none, none, none},
        {"../tty/ttyS0", PortKind::Unsupported, none, none, none},
    };
    for (const Case &c : cases) {
        const PortReading reading = tree.readPort(c.port);
        EXPECT_EQ(reading.kind, c.kind) << c.port;
        EXPECT_EQ(reading.transmitFifo, c.transmitFifo) << c.port;
        EXPECT_EQ(reading.receiveTrigger, c.receiveTrigger) << c.port;
        EXPECT_EQ(reading.latencyTimer, c.latencyTimer) << c.port;
    }
}

TEST_F(SerialPortTreeTest, WritesReplaceTheValueAndAMissingSettingIsNotMade)
{
    sysfs.addUart("ttyS0", "16", "14\n");
    sysfs.addUart("ttyS1", "16", std::nullopt);
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "255\n");

    EXPECT_EQ(tree.writeReceiveTrigger("ttyS0", 4), 0);
    EXPECT_EQ(FakeSysfsTree::read(sysfs.ttyFolder("ttyS0") / "rx_trig_bytes"), "4\n");
    EXPECT_EQ(tree.writeLatencyTimer("ttyUSB0", 2), 0);
    EXPECT_EQ(tree.readPort("ttyUSB0").latencyTimer, 2);

    EXPECT_EQ(tree.writeReceiveTrigger("ttyS1", 4), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(sysfs.ttyFolder("ttyS1") / "rx_trig_bytes"));
    EXPECT_EQ(tree.devicePath("ttyS0"), (folder.path() / "dev/ttyS0").string());
}

TEST_F(SerialPortTreeTest, APortIsFoundByTheNameThatOutlivesItAndShowsWhatItsRuleKeeps)
{
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addUsb("ttyUSB1", "ftdi_sio", "16");
    sysfs.addUsb("ttyUSB2", "ftdi_sio", "16");
    sysfs.addUsb("ttyUSB3", "ftdi_sio", "16");
    sysfs.addById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    sysfs.addByPath("pci-0000:00:14.0-usb-0:1:1.0-port0", "ttyUSB0");
    sysfs.addByPath("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB1");
    sysfs.addById("usb-x\", RUN+=\"touch pwned", "ttyUSB2");
    sysfs.addByPath("pci-0000:00:14.0-usb-0:3:1.0-port0", "ttyUSB2");
    sysfs.addById("usb-y\", RUN+=\"touch pwned", "ttyUSB3");
    std::filesystem::create_directories(folder.path() / "etc/udev/rules.d");
    FakeSysfsTree::write(
        folder.path() / "etc/udev/rules.d/99-pellvane.rules",
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyUSB1\", ATTR{device/latency_timer}=\"3\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", SYMLINK==\"serial/by-id/usb-FTDI_FT232R_USB_UART_"
        "A50285BI-if00-port0\", ATTR{device/latency_timer}=\"1\"\n");

    struct Case {
        std::string port;
        PortMatch match;
        KeptValues kept;
    };
    const Case cases[] = {
        {"ttyS0", {"KERNEL", "ttyS0"}, {4, std::nullopt}},
        // By its identity first, by its socket where that is all udev gives; never by its kernel name,
        // which the next converter plugged in may take.
        {"ttyUSB0",
         {"SYMLINK", "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
         {std::nullopt, 1}},
        {"ttyUSB1", {"SYMLINK", "serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"}, {}},
        {"ttyUSB2", {"SYMLINK", "serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0"}, {}},
        {"ttyUSB3", {}, {}},
    };
    for (const Case &c : cases) {
        const PortReading reading = tree.readPort(c.port);
        EXPECT_EQ(reading.match, c.match) << c.port;
        EXPECT_EQ(reading.kept, c.kept) << c.port;
    }
    // The values the port holds are read as before, whatever the rule keeps.
    EXPECT_EQ(tree.readPort("ttyS0").receiveTrigger, 8);
}

// Root may write any file, so a root run meets the refusal in a child that has given up root, or,
// as root of a user namespace where no other user exists, the capabilities that override modes.
TEST_F(SerialPortTreeTest, AWriteWithoutRightsGivesTheRefusal)
{
    constexpr uid_t kNobody = 65534;
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16\n");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec);
    ::chmod(sysfs.latencyFile("ttyUSB0").c_str(), 0444);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::optional<WithoutFileOverride> ordinary;
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ordinary.emplace();
        ::_exit(tree.writeLatencyTimer("ttyUSB0", 1));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    EXPECT_EQ(FakeSysfsTree::read(sysfs.latencyFile("ttyUSB0")), "16\n");
}

} // namespace
