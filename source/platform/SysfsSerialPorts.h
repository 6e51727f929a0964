#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One serial port that is there now: a port the kernel lists, or a device that udev's by-id or
// by-path names lead to (a pseudo-terminal, a port of a driver that sysfs does not show).
struct PresentSerialPort {
    std::string name; // ttyS0, ttyUSB0, ...; for a device outside the kernel's list, its path below /dev
    std::string devicePath; // /dev/ttyUSB0
    // The names that lead to it and survive a re-plug: /dev/serial/by-id/... in order, then
    // /dev/serial/by-path/...
    std::vector<std::string> stableNames;
};

// The serial ports as sysfs shows them, every path taken below a root folder ("/" in the programs,
// a fixture tree in the tests). The settings dialog and Pellvane read the same tree through it.
// Reading never opens a port: opening one would raise its modem lines, and fails while another
// program holds it exclusively.
class SysfsSerialPorts {
public:
    explicit SysfsSerialPorts(std::filesystem::path root = "/");

    // The names of the ports present (ttyS0, ttyUSB0, ...), in natural order (ttyS2 before ttyS10).
    // Virtual terminals and UART slots without hardware are left out; an entry that cannot be read
    // is skipped.
    std::vector<std::string> listPorts() const;
    // The same ports with their device paths and the /dev/serial/by-id and by-path names that lead
    // to them, followed by the devices that only such a name leads to (in the order of their paths).
    std::vector<PresentSerialPort> listPresent() const;
    // Whether a device path as the settings give it (/dev/ttyS2, a by-id name, a link to a
    // pseudo-terminal) leads to a device that is there now: a port the kernel lists as present, or
    // any other character device. Never opens it.
    bool isPresentPath(const std::string &path) const;
    // Where a path as the settings give it leads, its links followed within the root: "/dev/ttyUSB0".
    std::string deviceOf(const std::string &path) const;

    // The name of the driver that serves the port's hardware; empty when there is none.
    std::string driverOf(const std::string &port) const;

    std::filesystem::path ttyFolder(const std::string &port) const;
    const std::filesystem::path &root() const { return m_root; }

    // A name from the tree that may become part of a path: one plain entry of sensible length.
    static bool isPortName(const std::string &name);
    // A small decimal number of a sysfs attribute file; empty when missing or not a number.
    static std::optional<long> readNumber(const std::filesystem::path &file);
    // Whether the port's UART slot has hardware behind it (a slot the kernel found empty has not).
    bool isPresent(const std::string &port) const;

private:
    std::filesystem::path m_root;
};

} // namespace platform
