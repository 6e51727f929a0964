/*
 * Packs a serial-port notice into one lParam, with the kind above bit 16 and the error in the low
 * 16 bits, unpacks it, and turns it into the text shown to the user.
 */
#include "core/settings/SerialPortNotice.h"

#include "platform/SerialLine.h"

namespace {

constexpr intptr_t kindShift = 16;
// Only the low 16 bits of the error survive: an error of 0x12345 is packed as 0x2345.
constexpr intptr_t errorMask = (intptr_t{1} << kindShift) - 1;

} // namespace

intptr_t packSerialPortNotice(SerialPortNotice kind, int error)
{
    return (static_cast<intptr_t>(kind) << kindShift) | (static_cast<intptr_t>(error) & errorMask);
}

SerialPortNotice serialPortNoticeKind(intptr_t packed)
{
    const intptr_t kind = packed >> kindShift;
    // A kind below 0 or above open reads as cannotOpen.
    return kind >= 0 && kind <= static_cast<intptr_t>(SerialPortNotice::open)
               ? static_cast<SerialPortNotice>(kind)
               : SerialPortNotice::cannotOpen;
}

int serialPortNoticeError(intptr_t packed)
{
    return static_cast<int>(packed & errorMask);
}

std::string serialPortNoticeText(int port, const std::string &path, SerialPortNotice kind, int error)
{
    const std::string name = "Serial port COM" + std::to_string(port) + " (" + path + ")";
    switch (kind) {
    case SerialPortNotice::gone:
        return name + " has gone; it is opened again when it comes back";
    case SerialPortNotice::notOpen:
        return name + " is not open, nothing was sent: " + platform::serialOpenErrorText(path, error);
    case SerialPortNotice::open:
        return name + " is open";
    case SerialPortNotice::cannotOpen:
    // Any other kind value falls to the cannotOpen text.
    default:
        return name + " cannot be opened: " + platform::serialOpenErrorText(path, error);
    }
}
