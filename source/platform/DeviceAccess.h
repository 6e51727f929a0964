#pragma once
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// What decides whether this process may open a device for reading and writing: the device's mode,
// owner and group, the process's user and groups, and the groups the group database gives the user
// now (a login made before the user joined a group does not have that group yet).
struct DeviceAccess {
    unsigned mode = 0; // st_mode: the file type and the permission bits
    uid_t owner = 0;
    gid_t group = 0;
    std::string ownerName; // as the user and group databases name them, else the number
    std::string groupName;
    uid_t user = 0;                    // the process's effective user
    std::vector<gid_t> processGroups;  // its effective group and its supplementary groups
    std::vector<gid_t> databaseGroups; // the user's groups in the group database
};

// The device at the path (links followed) as this process meets it; empty when it cannot be found.
std::optional<DeviceAccess> readDeviceAccess(const std::string &path);

// What the engineer can do about a device at the path that refused to open for reading and
// writing, decided from its mode bits, its owner and the groups.
std::string refusalAdvice(const DeviceAccess &access, const std::string &path);

// The mode as ls shows it: "crw-rw----".
std::string modeText(unsigned mode);

} // namespace platform
