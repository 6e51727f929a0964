#include "platform/DeviceAccess.h"

#include <algorithm>
#include <cerrno>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The bits of one class (owner, group, others) that opening for reading and writing needs.
constexpr unsigned readWrite = 06;
constexpr unsigned ownerShift = 6;
constexpr unsigned groupShift = 3;
// The database entries are small; a name or a member list past this is not taken.
constexpr std::size_t firstBuffer = 4096;
constexpr std::size_t lastBuffer = 1 << 20;
// Serial devices belong to this group on Debian.
constexpr const char *serialGroup = "dialout";

bool allows(unsigned mode, unsigned shift)
{
    return ((mode >> shift) & readWrite) == readWrite;
}

bool contains(const std::vector<gid_t> &groups, gid_t group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::string groupNameOf(gid_t id)
{
    std::vector<char> buffer(firstBuffer);
    group entry{};
    group *found = nullptr;
    while (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < lastBuffer)
        buffer.resize(buffer.size() * 2);
    return found && found->gr_name ? std::string(found->gr_name) : std::to_string(id);
}

// The user's name and primary group; false when the user database has no such user.
bool userEntry(uid_t id, std::string &name, gid_t &primary)
{
    std::vector<char> buffer(firstBuffer);
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < lastBuffer)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_name)
        return false;
    name = found->pw_name;
    primary = found->pw_gid;
    return true;
}

std::vector<gid_t> processGroups()
{
    std::vector<gid_t> groups{::getegid()};
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> supplementary(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, supplementary.data());
        if (got > 0)
            groups.insert(groups.end(), supplementary.begin(), supplementary.begin() + got);
    }
    return groups;
}

// The groups the database gives the user now, as the next login will have them.
std::vector<gid_t> databaseGroups(const std::string &user, gid_t primary)
{
    int count = 32;
    std::vector<gid_t> groups;
    for (;;) {
        groups.resize(static_cast<std::size_t>(count));
        const int wanted = count;
        if (::getgrouplist(user.c_str(), primary, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return groups;
        }
        // count now holds the number needed.
        if (count <= wanted || static_cast<std::size_t>(count) > lastBuffer)
            return {};
    }
}

} // namespace

std::optional<DeviceAccess> readDeviceAccess(const std::string &path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    DeviceAccess access;
    access.mode = info.st_mode;
    access.owner = info.st_uid;
    access.group = info.st_gid;
    access.groupName = groupNameOf(info.st_gid);
    gid_t ownerPrimary = 0;
    if (!userEntry(info.st_uid, access.ownerName, ownerPrimary))
        access.ownerName = std::to_string(info.st_uid);
    access.user = ::geteuid();
    access.processGroups = processGroups();
    std::string userName;
    gid_t userPrimary = 0;
    if (userEntry(access.user, userName, userPrimary))
        access.databaseGroups = databaseGroups(userName, userPrimary);
    return access;
}

std::string modeText(unsigned mode)
{
    std::string text = S_ISCHR(mode)   ? "c"
                       : S_ISBLK(mode) ? "b"
                       : S_ISDIR(mode) ? "d"
                       : S_ISLNK(mode) ? "l"
                                       : "-";
    const char letters[] = "rwx";
    for (int bit = 8; bit >= 0; --bit)
        text += (mode >> bit) & 1u ? letters[(8 - bit) % 3] : '-';
    return text;
}

std::string refusalAdvice(const DeviceAccess &a, const std::string &path)
{
    const bool isOwner = a.user == a.owner;
    const bool inProcess = contains(a.processGroups, a.group);
    const bool inDatabase = contains(a.databaseGroups, a.group);
    const std::string group = "'" + a.groupName + "'";
    const std::string shown = modeText(a.mode);
    // The kernel looks at the owner's bits for the owner, the group's for a member, the others'
    // for everyone else, and at nothing further.
    const bool modeLetsIn = allows(a.mode, isOwner ? ownerShift : inProcess ? groupShift : 0);
    if (modeLetsIn)
        return "its mode (" + shown +
               ") lets the user read and write it, so something else refuses (an access control list, a "
               "security module, or a file system mounted nodev)";
    if (isOwner)
        return "the user owns it, but its mode (" + shown +
               ") does not let the owner read and write it (chmod u+rw " + path + ")";
    if (allows(a.mode, groupShift)) {
        if (inDatabase)
            return "the user was added to the group " + group +
                   " that owns it after logging in: log in again";
        if (a.group == 0)
            return "the device belongs to root alone: give it the group " + std::string(serialGroup) +
                   " (a udev rule) and add the user to that group";
        return "the user must be in the group " + group + " that owns it (sudo usermod -aG " + a.groupName +
               " $USER, then log in again)";
    }
    // The group may not: joining it would not help. Either only the owner may, or (a member being
    // held to the group's bits) everyone else but the group.
    const std::string who =
        allows(a.mode, 0) ? "everyone but its group " + group : "only its owner " + a.ownerName;
    const std::string lead = who + " may read and write it (" + shown + "), so ";
    if (inProcess || inDatabase)
        return lead + "being in its group " + group + " does not help: " + a.ownerName +
               " must let the group read and write it (sudo chmod g+rw " + path +
               ", or MODE=\"0660\" in a udev rule)";
    return lead + "joining its group " + group + " would not help: " + a.ownerName +
           " must give the user the device (a pseudo-terminal made as this user; for a port, a udev "
           "rule with MODE=\"0660\" and a group the user is in)";
}

} // namespace platform
