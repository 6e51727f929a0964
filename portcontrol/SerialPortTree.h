#pragma once
#include "UdevPortRules.h"
#include "platform/SysfsSerialPorts.h"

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
    // How a udev rule finds the port again at its next start, and what Pellvane's rule keeps for it.
    PortMatch match = {};
    KeptValues kept = {};
};

// What Pellvane reads and writes of the serial ports in sysfs, every path taken below a root folder
// ("/" in the program, a fixture tree in the tests). The ports themselves come from the reader the
// main program's serial dialog uses too.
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
    // Keeps the values for the port's next starts in Pellvane's udev rule; 0, or the errno (and, for
    // a rules file of the wrong kind or a link at its place, the reason).
    int keep(const PortMatch &match, const KeptValues &values, std::string *reason = nullptr) const;
    // Why Pellvane's udev rules file is not read; empty when it is, or when there is none yet.
    std::string rulesProblem() const;

    // The device node of a port, for the serial ioctls.
    std::string devicePath(const std::string &port) const;

private:
    std::filesystem::path latencyFile(const std::string &port) const;

    PortMatch matchOf(const std::string &port, PortKind kind) const;

    platform::SysfsSerialPorts m_ports;
    UdevPortRules m_rules;
};
