#include "platform/SerialLine.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

// Serial devices belong to this group on Debian; whoever is in it may open them.
constexpr const char *serialGroup = "dialout";

// The name of the group that owns the device; empty when it cannot be found out.
std::string owningGroup(const std::string &path, bool &isRoot)
{
    isRoot = false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    isRoot = info.st_gid == 0;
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

SerialOpenFailure describeSerialOpenFailure(const std::string &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM: {
        bool isRoot = false;
        const std::string group = owningGroup(path, isRoot);
        if (isRoot)
            return {std::strerror(error), "the device belongs to root alone: give it the group " +
                                              std::string(serialGroup) +
                                              " (a udev rule) and add the user to that group"};
        const std::string name = group.empty() ? serialGroup : group;
        return {std::strerror(error), "the user must be in the group " +
                                          (group.empty() ? "that owns the device (dialout on Debian)"
                                                         : "'" + group + "' that owns it") +
                                          " (sudo usermod -aG " + name + " $USER, then log in again)"};
    }
    case ENOENT:
        return {std::strerror(error), "no device at this path (not plugged in, or a wrong [Ports] entry)"};
    case EBUSY:
        return {"Device or resource busy", "another program has the port open"};
    case ENOTTY:
        return {"Not a serial device", ""};
    case 0:
        return {"Unknown reason", ""};
    default:
        return {std::strerror(error), ""};
    }
}

std::string serialOpenErrorText(const std::string &path, int error)
{
    const SerialOpenFailure failure = describeSerialOpenFailure(path, error);
    return failure.advice.empty() ? failure.reason : failure.reason + " - " + failure.advice;
}

} // namespace platform
