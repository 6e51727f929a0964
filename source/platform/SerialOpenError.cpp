#include "platform/SerialLine.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// The name of the group that owns the device; empty when it cannot be found out.
std::string owningGroup(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    std::vector<char> buffer(4096);
    group entry{};
    group *found = nullptr;
    while (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 65536)
        buffer.resize(buffer.size() * 2);
    if (found && found->gr_name)
        return found->gr_name;
    return std::to_string(info.st_gid);
}

} // namespace

std::string serialOpenErrorText(const std::string &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM: {
        const std::string group = owningGroup(path);
        // Serial devices belong to the group dialout on Debian; whoever is in it may open them.
        return std::string(std::strerror(error)) + " - the user must be in the group " +
               (group.empty() ? "that owns the device (dialout on Debian)" : "'" + group + "' that owns it") +
               " (sudo usermod -aG " + (group.empty() ? "dialout" : group) +
               " $USER, then log in again)";
    }
    case ENOENT:
        return std::string(std::strerror(error)) + " - no device at this path (not plugged in, or a wrong [Ports] entry)";
    case EBUSY:
        return "Device or resource busy - another program has the port open";
    case ENOTTY:
        return "Not a serial device";
    case 0:
        return "Unknown reason";
    default:
        return std::strerror(error);
    }
}

} // namespace platform
