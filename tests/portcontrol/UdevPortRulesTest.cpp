#include "portcontrol/UdevPortRules.h"
#include "support/FakeSysfsTree.h"
#include "support/TempProgramFolder.h"
#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kHeader =
    "# Serial port settings kept by Pellvane: udev sets them again each time the port\n"
    "# appears. Pellvane replaces its own lines; other lines stay as they are.\n";
const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
const PortMatch kUart{"KERNEL", "ttyS0"};
const PortMatch kConverter{"SYMLINK", "serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"};

class UdevPortRulesTest : public ::testing::Test {
protected:
    UdevPortRulesTest() { fs::create_directories(folder.path() / "etc/udev/rules.d"); }

    std::string text() const { return FakeSysfsTree::read(rules.file()); }
    void setText(const std::string &text) const { FakeSysfsTree::write(rules.file(), text); }
    std::size_t filesInFolder() const
    {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(rules.file().parent_path()), {}));
    }

    TempProgramFolder folder;
    UdevPortRules rules{folder.path()};
};

// A name goes into a rule only when no character of it can end the quoted value, start another key
// or make the value a pattern.
TEST(UdevPortMatch, OnlyNamesThatARuleCanCarrySafelyMakeAMatch)
{
    const PortMatch none;
    struct Case {
        std::string name;
        PortMatch match;
    };
    const Case kernelNames[] = {
        {"ttyS0", kUart},
        {"ttyS0\", RUN+=\"/bin/sh", none},
        {"ttyS0\", ATTR{rx_trig_bytes}=\"1", none},
        {"ttyS*", none},
        {"ttyS[0-3]", none},
        {"ttyS0|ttyS1", none},
        {"tty S0", none},
        {"ttyS0\nRUN+=\"x\"", none},
        {"ttyS0\\", none},
        {"$kernel", none},
        {"%k", none},
        {"", none},
        {"..", none},
    };
    for (const Case &c : kernelNames)
        EXPECT_EQ(UdevPortRules::byKernelName(c.name), c.match) << c.name;

    const Case stableNames[] = {
        {kById, kConverter},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0",
         {"SYMLINK", "serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0"}},
        {"/dev/ttyUSB0", none},
        {"/dev/serial/by-id/", none},
        {"/dev/serial/by-id/..", none},
        {"/dev/serial/by-id/../../ttyUSB0", none},
        {"/dev/serial/by-id/usb-x\", RUN+=\"touch pwned", none},
        {"/dev/serial/by-id/usb-x\",SYMLINK+=\"y", none},
        {"/dev/serial/by-id/usb-Prolific\\x20Technology-if00", none},
        {"/dev/serial/by-id/usb-*", none},
        {"/dev/serial/by-id/usb-a|b", none},
        {"/dev/serial/by-id/usb-$env{HOME}", none},
        {"/dev/serial/by-id/usb-a\nb", none},
        {"/other/serial/by-id/usb-a", none},
    };
    for (const Case &c : stableNames)
        EXPECT_EQ(UdevPortRules::byStableName(c.name), c.match) << c.name;
}

TEST_F(UdevPortRulesTest, EachKeptValueIsOneLineReadBackAndReplacedInItsPlace)
{
    EXPECT_EQ(rules.file(), folder.path() / "etc/udev/rules.d/99-pellvane.rules");
    EXPECT_EQ(rules.read(kUart), KeptValues{});

    ASSERT_EQ(rules.write(kUart, {8, std::nullopt}), 0);
    ASSERT_EQ(rules.write(kConverter, {std::nullopt, 1}), 0);
    const std::string uartLine =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"\n";
    const std::string converterLine = "ACTION==\"add\", SUBSYSTEM==\"tty\", SYMLINK==\"serial/by-id/"
                                      "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\", "
                                      "ATTR{device/latency_timer}=\"1\"\n";
    EXPECT_EQ(text(), kHeader + uartLine + converterLine);
    EXPECT_EQ(rules.read(kUart), (KeptValues{8, std::nullopt}));
    EXPECT_EQ(rules.read(kConverter), (KeptValues{std::nullopt, 1}));
    EXPECT_EQ(rules.read({"KERNEL", "ttyS1"}), KeptValues{});

    struct stat info {};
    ASSERT_EQ(::stat(rules.file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u); // udev and every user read it
    EXPECT_EQ(filesInFolder(), 1u);         // no temporary file left beside it

    // A changed value takes the old line's place; the other port's line stays where it was.
    ASSERT_EQ(rules.write(kUart, {14, std::nullopt}), 0);
    EXPECT_EQ(text(),
              kHeader +
                  "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"14\"\n" +
                  converterLine);
    EXPECT_EQ(rules.read(kUart), (KeptValues{14, std::nullopt}));
}

TEST_F(UdevPortRulesTest, LinesOfAnyOtherFormAreKeptAndNeverReadAsValues)
{
    const std::string others =
        "# the administrator's note\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\", "
        "RUN+=\"/bin/true\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{low_latency}=\"1\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\\\"\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL!=\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS1\", ATTR{rx_trig_bytes}=\"4\"\n"
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\" ATTR{rx_trig_bytes}=\"\n";
    struct Case {
        const char *line; // Pellvane's form for ttyS0 ...
        KeptValues kept;  // ... read as this
    };
    const Case cases[] = {
        {"ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"",
         {8, std::nullopt}},
        {"ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"2\"", {}},
        {"ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8x\"", {}},
        {"ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{device/latency_timer}=\"256\"", {}},
        {"ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{device/latency_timer}=\"255\"",
         {std::nullopt, 255}},
    };
    for (const Case &c : cases) {
        setText(others + c.line + "\n");
        EXPECT_EQ(rules.read(kUart), c.kept) << c.line;
        // Writing replaces Pellvane's line, whatever value it held, and keeps every other line.
        ASSERT_EQ(rules.write(kUart, {1, std::nullopt}), 0);
        EXPECT_EQ(text(),
                  others +
                      "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"1\"\n")
            << c.line;
    }
    // The last of several lines wins, as it does in udev.
    setText("ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"\n"
            "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"4\"");
    EXPECT_EQ(rules.read(kUart), (KeptValues{4, std::nullopt}));
}

TEST_F(UdevPortRulesTest, AValueOrMatchThatARuleMustNotCarryIsRefusedAndNothingWritten)
{
    struct Case {
        PortMatch match;
        KeptValues values;
    };
    const Case cases[] = {
        {kUart, {2, std::nullopt}},
        {kUart, {0, std::nullopt}},
        {kConverter, {std::nullopt, 0}},
        {kConverter, {std::nullopt, 256}},
        {{}, {8, std::nullopt}},
        {{"KERNEL", "ttyS0\", RUN+=\"/bin/sh"}, {8, std::nullopt}},
        {{"SYMLINK", "serial/by-id/x\", RUN+=\"/bin/sh"}, {8, std::nullopt}},
        {{"SYMLINK", "ttyUSB0"}, {std::nullopt, 1}},
        {{"RUN+", "ttyS0"}, {8, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rules.write(c.match, c.values), EINVAL) << c.match.key << " " << c.match.value;
    EXPECT_FALSE(fs::exists(rules.file()));
}

TEST_F(UdevPortRulesTest, AWriteThatCannotBeMadeGivesItsErrorAndLeavesTheFileAsItWas)
{
    const std::string before =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"\n";
    setText(before);

    {
        // As an ordinary user: the folder is root's and writable by root alone.
        fs::permissions(rules.file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                        fs::perms::group_read | fs::perms::group_exec |
                                                        fs::perms::others_read | fs::perms::others_exec);
        WithoutFileOverride ordinary;
        EXPECT_EQ(rules.write(kUart, {4, std::nullopt}), EACCES);
        EXPECT_EQ(rules.read(kUart), (KeptValues{8, std::nullopt})); // reading needs no rights
    }
    fs::permissions(rules.file().parent_path(), fs::perms::owner_all);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(filesInFolder(), 1u);

    // No rules folder: udev is not there to read a rule.
    fs::remove_all(rules.file().parent_path());
    EXPECT_EQ(rules.write(kUart, {4, std::nullopt}), ENOENT);
}

// What is not a regular file at the file's place, or where a link there leads, is neither opened in a
// way that waits (a FIFO with no writer would hold the open for ever) nor replaced: it is refused
// with what it is. A write never goes through a link, whatever it leads to.
TEST_F(UdevPortRulesTest, AFileOfAnotherKindIsRefusedWithItsReasonAndNeverWaitedOn)
{
    const std::string line =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"\n";
    const fs::path target = folder.path() / "elsewhere";
    const auto fifo = [](const fs::path &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
    const auto oversized = [](const fs::path &p) {
        FakeSysfsTree::write(p, "");
        fs::resize_file(p, 2 << 20);
    };
    const auto linkTo = [&](std::function<void(const fs::path &)> make) {
        return [&target, make](const fs::path &p) {
            make(target);
            fs::create_symlink(target, p);
        };
    };
    const std::string notThroughLink = "is a link, which Pellvane does not write through";
    struct Case {
        const char *kind;
        std::function<void(const fs::path &)> make;
        std::string reason; // for not reading it
        int writeError;
        std::string writeReason; // for not writing it; the same when empty
    };
    const Case cases[] = {
        {"fifo", fifo, "is not a regular file", EINVAL, ""},
        {"folder", [](const fs::path &p) { fs::create_directory(p); }, "is a folder, not a file", EISDIR, ""},
        {"oversized", oversized, "is too large to be Pellvane's rules (2097152 bytes)", EFBIG, ""},
        {"link to a fifo", linkTo(fifo), "is a link to something that is not a regular file", ELOOP,
         notThroughLink},
        {"link to a device", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); },
         "is a link to something that is not a regular file", ELOOP, notThroughLink},
        {"link to a folder", linkTo([](const fs::path &p) { fs::create_directory(p); }),
         "is a link to a folder, not a file", ELOOP, notThroughLink},
        {"link to an oversized file", linkTo(oversized),
         "is too large to be Pellvane's rules (2097152 bytes)", ELOOP, notThroughLink},
        {"link to nothing", [&](const fs::path &p) { fs::create_symlink(target, p); },
         "is a link to a file that is not there", ELOOP, notThroughLink},
        // How udev's rules files are turned off.
        {"link to /dev/null", [](const fs::path &p) { fs::create_symlink("/dev/null", p); },
         "is a link to /dev/null, which turns it off", ELOOP, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(rules.file());
        fs::remove_all(target);
        c.make(rules.file());
        struct stat before {};
        ASSERT_EQ(::lstat(rules.file().c_str(), &before), 0);
        EXPECT_EQ(rules.problem(), rules.file().string() + " " + c.reason);
        EXPECT_EQ(rules.read(kUart), KeptValues{});
        std::string why;
        EXPECT_EQ(rules.write(kUart, {4, std::nullopt}, &why), c.writeError);
        EXPECT_EQ(why, rules.file().string() + " " + (c.writeReason.empty() ? c.reason : c.writeReason));
        struct stat after {};
        ASSERT_EQ(::lstat(rules.file().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_size, before.st_size);
        // No temporary file left beside it.
        EXPECT_EQ(filesInFolder(), 1u);
    }

    // A plain file, and none at all, are used without a word.
    fs::remove_all(rules.file());
    EXPECT_EQ(rules.problem(), "");
    setText(line);
    EXPECT_EQ(rules.problem(), "");
    EXPECT_EQ(rules.read(kUart), (KeptValues{8, std::nullopt}));
}

// Users and tools put links in the rules folder, and udev reads through them: so does Pellvane, by
// any way a link can lead to the file. Replacing the file would replace the link, and writing into
// what it leads to would change a file that is not Pellvane's to change: a write is refused.
TEST_F(UdevPortRulesTest, ALinkToAFileIsReadThroughButNeverWrittenThrough)
{
    const std::string line =
        "ACTION==\"add\", SUBSYSTEM==\"tty\", KERNEL==\"ttyS0\", ATTR{rx_trig_bytes}=\"8\"\n";
    const fs::path target = folder.path() / "kept/pellvane.rules";
    fs::create_directories(target.parent_path());
    FakeSysfsTree::write(target, line);
    fs::create_symlink(target, folder.path() / "kept/again.rules");
    struct Case {
        const char *how;
        fs::path leadsTo;
    };
    const Case cases[] = {
        {"named from the root", target},
        {"named from the link's folder", "../../../kept/pellvane.rules"},
        {"through another link", folder.path() / "kept/again.rules"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(rules.file());
        fs::create_symlink(c.leadsTo, rules.file());
        EXPECT_EQ(rules.problem(), "");
        EXPECT_EQ(rules.read(kUart), (KeptValues{8, std::nullopt}));

        std::string why;
        EXPECT_EQ(rules.write(kUart, {4, std::nullopt}, &why), ELOOP);
        EXPECT_EQ(why, rules.file().string() + " is a link, which Pellvane does not write through");
        EXPECT_EQ(FakeSysfsTree::read(target), line);
        EXPECT_TRUE(fs::is_symlink(rules.file()));
        EXPECT_EQ(fs::read_symlink(rules.file()), c.leadsTo);
        EXPECT_EQ(filesInFolder(), 1u);
    }
}

} // namespace
