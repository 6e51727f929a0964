#include "SerialPortTree.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct DriverKind {
    const char *driver;
    PortKind kind;
};

// The driver names give the kind: the 8250 family (platform, PNP/PCI, Exar, DesignWare, device
// tree) and the FTDI converters, which have a latency timer.
constexpr DriverKind kDriverKinds[] = {
    {"serial8250", PortKind::StandardUart},  {"serial", PortKind::StandardUart},
    {"exar_serial", PortKind::StandardUart}, {"dw-apb-uart", PortKind::StandardUart},
    {"of_serial", PortKind::StandardUart},   {"ftdi_sio", PortKind::UsbConverter},
};

int writeNumber(const fs::path &file, int value)
{
    // No O_CREAT: a setting the port does not have is a failure, not a new file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const std::string text = std::to_string(value) + "\n";
    int result = 0;
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0)
        result = errno;
    else if (static_cast<std::size_t>(written) != text.size())
        result = EIO;
    if (::close(fd) != 0 && result == 0)
        result = errno;
    return result;
}

} // namespace

SerialPortTree::SerialPortTree(fs::path root) : m_ports(root), m_rules(root) {}

fs::path SerialPortTree::latencyFile(const std::string &port) const
{
    return m_ports.root() / "sys/bus/usb-serial/devices" / port / "latency_timer";
}

std::string SerialPortTree::devicePath(const std::string &port) const
{
    return (m_ports.root() / "dev" / port).string();
}

std::vector<std::string> SerialPortTree::listPorts() const
{
    return m_ports.listPorts();
}

PortReading SerialPortTree::readPort(const std::string &port) const
{
    PortReading reading;
    if (!platform::SysfsSerialPorts::isPortName(port))
        return reading;
    const std::string driver = m_ports.driverOf(port);
    const auto row = std::find_if(std::begin(kDriverKinds), std::end(kDriverKinds),
                                  [&](const DriverKind &entry) { return driver == entry.driver; });
    if (row == std::end(kDriverKinds))
        return reading;
    reading.kind = row->kind;
    if (reading.kind == PortKind::StandardUart) {
        reading.transmitFifo =
            platform::SysfsSerialPorts::readNumber(m_ports.ttyFolder(port) / "xmit_fifo_size");
        reading.receiveTrigger =
            platform::SysfsSerialPorts::readNumber(m_ports.ttyFolder(port) / "rx_trig_bytes");
    } else {
        reading.latencyTimer = platform::SysfsSerialPorts::readNumber(latencyFile(port));
    }
    reading.match = matchOf(port, reading.kind);
    reading.kept = m_rules.read(reading.match);
    return reading;
}

PortMatch SerialPortTree::matchOf(const std::string &port, PortKind kind) const
{
    // A UART's name follows its line; a converter's follows the order of plugging in, so it is
    // found by the names udev gives it by its identity, else by its socket.
    if (kind == PortKind::StandardUart)
        return UdevPortRules::byKernelName(port);
    for (const platform::PresentSerialPort &present : m_ports.listPresent()) {
        if (present.name != port)
            continue;
        for (const std::string &name : present.stableNames)
            if (PortMatch match = UdevPortRules::byStableName(name); !match.empty())
                return match;
    }
    return {};
}

int SerialPortTree::keep(const PortMatch &match, const KeptValues &values, std::string *reason) const
{
    return m_rules.write(match, values, reason);
}

std::string SerialPortTree::rulesProblem() const
{
    return m_rules.problem();
}

int SerialPortTree::writeReceiveTrigger(const std::string &port, int bytes) const
{
    return writeNumber(m_ports.ttyFolder(port) / "rx_trig_bytes", bytes);
}

int SerialPortTree::writeLatencyTimer(const std::string &port, int milliseconds) const
{
    return writeNumber(latencyFile(port), milliseconds);
}
