#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One serial port that is there now, as the kernel shows it.
struct PresentSerialPort {
    std::string name;                   // ttyS0, ttyUSB0, ...
    std::string devicePath;             // /dev/ttyUSB0
    std::vector<std::string> byIdPaths; // /dev/serial/by-id/usb-..., the names that survive a re-plug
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
    // The same ports with their device paths and the /dev/serial/by-id names that lead to them.
    std::vector<PresentSerialPort> listPresent() const;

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
