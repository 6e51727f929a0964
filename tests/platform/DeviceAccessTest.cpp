/*
 * Tests refusalAdvice and readDeviceAccess. refusalAdvice turns a DeviceAccess record into a
 * sentence saying why a device was refused and what to do. The record holds the mode bits, the
 * owner and group with their names, the user, the process's groups and the groups the account
 * database lists. The first test fills each record by hand, so its results do not depend on this
 * machine's accounts. The second creates a real file and checks what readDeviceAccess reads of it
 * and of the running process.
 */
#include "platform/DeviceAccess.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed ids that go straight into the records, with names supplied beside them, so they need not
// exist on this machine.
constexpr uid_t rootUser = 0;
constexpr uid_t tester = 1000;
constexpr gid_t rootGroup = 0;
constexpr gid_t ttyGroup = 5;
constexpr gid_t dialoutGroup = 20;
constexpr gid_t testerGroup = 1000;

const char *const path = "/dev/ttyUSB0";

} // namespace

// The advice for a refused device follows from its mode bits, its owner and group, the process's
// groups and the groups the database gives the user now, whatever this machine's own accounts are.
TEST(DeviceAccessTest, AdviceFollowsTheModeAndTheGroups)
{
    // Each field becomes one field of the record; advice is the exact sentence expected.
    struct Case {
        const char *what;
        unsigned mode;
        uid_t owner;
        gid_t group;
        const char *groupName;
        std::vector<gid_t> processGroups;
        // When databaseGroups holds a group that processGroups lacks, the case models a user added
        // to that group after logging in.
        std::vector<gid_t> databaseGroups;
        const char *advice;
    };
    const std::vector<gid_t> alone{testerGroup};
    const std::vector<gid_t> withDialout{testerGroup, dialoutGroup};
    // The mode text inside each sentence follows from the mode: S_IFCHR gives 'c', then owner,
    // group and others take three rwx letters each. For example 0620 gives rw-, -w- and ---, so
    // "crw--w----". With 0600 the advice is the same whether or not the process already holds
    // dialout.
    const Case cases[] = {
        {"a port of dialout, the user in no such group", S_IFCHR | 0660, rootUser, dialoutGroup, "dialout",
         alone, alone,
         "the user must be in the group 'dialout' that owns it (sudo usermod -aG dialout $USER, then log in "
         "again)"},
        {"a port of dialout, the user joined after logging in", S_IFCHR | 0660, rootUser, dialoutGroup,
         "dialout", alone, withDialout,
         "the user was added to the group 'dialout' that owns it after logging in: log in again"},
        {"root's own port, readable by its group", S_IFCHR | 0660, rootUser, rootGroup, "root", alone, alone,
         "the device belongs to root alone: give it the group dialout (a udev rule) and add the user to that "
         "group"},
        {"root's pseudo-terminal: its group may only write", S_IFCHR | 0620, rootUser, ttyGroup, "tty", alone,
         alone,
         "only its owner root may read and write it (crw--w----), so joining its group 'tty' would not help: "
         "root must give the user the device (a pseudo-terminal made as this user; for a port, a udev rule "
         "with MODE=\"0660\" and a group the user is in)"},
        {"a port closed to dialout, the user in dialout", S_IFCHR | 0600, rootUser, dialoutGroup, "dialout",
         withDialout, withDialout,
         "only its owner root may read and write it (crw-------), so being in its group 'dialout' does not "
         "help: root must let the group read and write it (sudo chmod g+rw /dev/ttyUSB0, or MODE=\"0660\" in "
         "a udev rule)"},
        {"a port closed to dialout, the user joined after logging in", S_IFCHR | 0600, rootUser, dialoutGroup,
         "dialout", alone, withDialout,
         "only its owner root may read and write it (crw-------), so being in its group 'dialout' does not "
         "help: root must let the group read and write it (sudo chmod g+rw /dev/ttyUSB0, or MODE=\"0660\" in "
         "a udev rule)"},
        {"the user's own device with its bits off", S_IFCHR | 0060, tester, dialoutGroup, "dialout",
         withDialout, withDialout,
         "the user owns it, but its mode (c---rw----) does not let the owner read and write it (chmod u+rw "
         "/dev/ttyUSB0)"},
        {"a mode that lets the user in", S_IFCHR | 0660, rootUser, dialoutGroup, "dialout", withDialout,
         withDialout,
         "its mode (crw-rw----) lets the user read and write it, so something else refuses (an access "
         "control "
         "list, a security module, or a file system mounted nodev)"},
        {"open to everyone but its group, the user in that group", S_IFCHR | 0606, rootUser, dialoutGroup,
         "dialout", withDialout, withDialout,
         "everyone but its group 'dialout' may read and write it (crw----rw-), so being in its group "
         "'dialout' does not help: root must let the group read and write it (sudo chmod g+rw /dev/ttyUSB0, "
         "or MODE=\"0660\" in a udev rule)"},
        {"open to everyone", S_IFCHR | 0666, rootUser, ttyGroup, "tty", alone, alone,
         "its mode (crw-rw-rw-) lets the user read and write it, so something else refuses (an access "
         "control "
         "list, a security module, or a file system mounted nodev)"},
    };
    for (const Case &c : cases) {
        platform::DeviceAccess access;
        access.mode = c.mode;
        access.owner = c.owner;
        access.group = c.group;
        // Only root and tester ever own a device here, so the owner's name follows from the owner
        // id.
        access.ownerName = c.owner == rootUser ? "root" : "tester";
        access.groupName = c.groupName;
        // The user is always tester, so the user owns the device only in the 0060 case.
        access.user = tester;
        access.processGroups = c.processGroups;
        access.databaseGroups = c.databaseGroups;
        // path appears in the advice only where a command needs it, as in "sudo chmod g+rw
        // /dev/ttyUSB0".
        EXPECT_EQ(platform::refusalAdvice(access, path), c.advice) << c.what;
    }
}

// What the program reads of a device and of itself.
TEST(DeviceAccessTest, ReadsTheDeviceAndTheProcess)
{
    TempProgramFolder folder;
    const std::filesystem::path file = folder.path() / "device";
    std::ofstream(file) << "x";
    // The mode is set explicitly because the mode ofstream creates depends on the umask. 0640 on a
    // regular file reads "-rw-r-----".
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const std::optional<platform::DeviceAccess> access = platform::readDeviceAccess(file.string());
    ASSERT_TRUE(access);
    EXPECT_EQ(platform::modeText(access->mode), "-rw-r-----");
    EXPECT_EQ(access->owner, ::geteuid());
    // The process created the file, so the file's owner is its effective user.
    EXPECT_EQ(access->user, ::geteuid());
    EXPECT_NE(std::find(access->processGroups.begin(), access->processGroups.end(), ::getegid()),
              access->processGroups.end());
    EXPECT_FALSE(access->ownerName.empty());
    EXPECT_FALSE(access->groupName.empty());
    // A path that does not exist yields an empty optional.
    EXPECT_FALSE(platform::readDeviceAccess((folder.path() / "missing").string()));
}
