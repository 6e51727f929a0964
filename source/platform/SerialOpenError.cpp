/*
 * Turns the errno of a failed serial open into a reason and advice for the engineer, and joins the
 * two into one line for display.
 */
#include "platform/SerialLine.h"

#include "platform/DeviceAccess.h"

#include <cerrno>
#include <cstring>

namespace platform {

SerialOpenFailure describeSerialOpenFailure(const std::string &path, int error)
{
    switch (error) {
    case EACCES:
    case EPERM: {
        // For a refusal, the device's mode and owner decide the advice; when they cannot be read,
        // the general group advice is given instead.
        if (const std::optional<DeviceAccess> access = readDeviceAccess(path))
            return {std::strerror(error), refusalAdvice(*access, path)};
        return {std::strerror(error),
                "the user must be in the group that owns the device (dialout on Debian) "
                "(sudo usermod -aG dialout $USER, then log in again)"};
    }
    case ENOENT:
        return {std::strerror(error), "no device at this path (not plugged in, or a wrong [Ports] entry)"};
    case EBUSY:
        return {"Device or resource busy", "another program has the port open"};
    case ENOTTY:
        return {"Not a serial device", ""};
    // Error 0 carries no system reason.
    case 0:
        return {"Unknown reason", ""};
    default:
        return {std::strerror(error), ""};
    }
}

std::string serialOpenErrorText(const std::string &path, int error)
{
    const SerialOpenFailure failure = describeSerialOpenFailure(path, error);
    // Empty advice leaves the reason alone, with no dangling " - ".
    return failure.advice.empty() ? failure.reason : failure.reason + " - " + failure.advice;
}

} // namespace platform
