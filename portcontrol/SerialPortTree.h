#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What a port's driver lets Pellvane set.
enum class PortKind {
    StandardUart, // 8250/16550 family: FIFO in use, transmit FIFO size, receive trigger level
    UsbConverter, // USB serial converter with a latency timer
    Unsupported,
};

// The values of one port as they were read; a value that the port does not offer, or that could not
// be read, is empty.
struct PortReading {
    PortKind kind = PortKind::Unsupported;
    std::optional<int> transmitFifo;   // bytes
    std::optional<int> receiveTrigger; // bytes
    std::optional<int> latencyTimer;   // milliseconds
};

// The serial ports as the kernel shows them in sysfs, every path taken below a root folder ("/" in
// the program, a fixture tree in the tests). Reading never opens a port: opening one would raise its
// modem lines and fails while Quarnel holds it exclusively.
class SerialPortTree {
public:
    explicit SerialPortTree(std::filesystem::path root);

    // The names of the ports present (ttyS0, ttyUSB0, ...), in natural order. Virtual terminals
    // and ports without hardware are left out; an entry that cannot be read is skipped.
    std::vector<std::string> listPorts() const;

    PortReading readPort(const std::string &port) const;

    // Each gives 0, or the errno of the failed write.
    int writeReceiveTrigger(const std::string &port, int bytes) const;
    int writeLatencyTimer(const std::string &port, int milliseconds) const;

    // The device node of a port, for the serial ioctls.
    std::string devicePath(const std::string &port) const;

private:
    std::filesystem::path ttyFolder(const std::string &port) const;
    std::filesystem::path latencyFile(const std::string &port) const;
    std::string driverOf(const std::string &port) const;
    bool isPresent(const std::string &port) const;

    std::filesystem::path m_root;
};
