#include "SerialPortTree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The kernel keeps a tty's name in 64 bytes with its terminating zero; a longer entry is not a port.
constexpr std::size_t kMaxPortNameLength = 63;
// A sysfs number is a few digits and a newline; anything longer is not one.
constexpr std::size_t kMaxNumberText = 16;
// How far up the device tree a port's own driver is looked for.
constexpr int kMaxDriverLevels = 4;
// The UART type of a serial_core port whose hardware was not found.
constexpr int kPortUnknown = 0;
// Newer kernels hang each serial_core port below "ctrl" and "port" devices of this bus; the UART's
// own driver sits further up.
constexpr const char *kSerialBaseBus = "serial-base";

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

std::optional<int> readNumber(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kMaxNumberText + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxNumberText)
        return std::nullopt;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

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

// A name from the tree becomes part of paths: one plain entry of sensible length.
bool isPortName(const std::string &name)
{
    return !name.empty() && name.size() <= kMaxPortNameLength && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

// ttyS2 before ttyS10: by the name without its number, then by the number.
bool naturalLess(const std::string &a, const std::string &b)
{
    const auto split = [](const std::string &name) {
        std::size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
            --digits;
        const std::string number = name.substr(digits);
        return std::make_tuple(name.substr(0, digits), number.size(), number);
    };
    return split(a) < split(b);
}

} // namespace

SerialPortTree::SerialPortTree(fs::path root) : m_root(std::move(root)) {}

fs::path SerialPortTree::ttyFolder(const std::string &port) const
{
    return m_root / "sys/class/tty" / port;
}

fs::path SerialPortTree::latencyFile(const std::string &port) const
{
    return m_root / "sys/bus/usb-serial/devices" / port / "latency_timer";
}

std::string SerialPortTree::devicePath(const std::string &port) const
{
    return (m_root / "dev" / port).string();
}

std::string SerialPortTree::driverOf(const std::string &port) const
{
    std::error_code ec;
    fs::path device = fs::canonical(ttyFolder(port) / "device", ec);
    for (int level = 0; !ec && level < kMaxDriverLevels; ++level) {
        const fs::path driver = fs::canonical(device / "driver", ec);
        if (ec)
            break;
        if (driver.parent_path().parent_path().filename() != kSerialBaseBus)
            return driver.filename().string();
        device = device.parent_path();
    }
    return {};
}

bool SerialPortTree::isPresent(const std::string &port) const
{
    const std::optional<int> type = readNumber(ttyFolder(port) / "type");
    return !type || *type != kPortUnknown;
}

std::vector<std::string> SerialPortTree::listPorts() const
{
    std::vector<std::string> ports;
    std::error_code ec;
    for (fs::directory_iterator it(m_root / "sys/class/tty", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Virtual terminals have no device; an unreadable entry is skipped and the walk goes on.
        if (!isPortName(name) || driverOf(name).empty() || !isPresent(name))
            continue;
        ports.push_back(name);
    }
    std::sort(ports.begin(), ports.end(), naturalLess);
    return ports;
}

PortReading SerialPortTree::readPort(const std::string &port) const
{
    PortReading reading;
    if (!isPortName(port))
        return reading;
    const std::string driver = driverOf(port);
    const auto row = std::find_if(std::begin(kDriverKinds), std::end(kDriverKinds),
                                  [&](const DriverKind &entry) { return driver == entry.driver; });
    if (row == std::end(kDriverKinds))
        return reading;
    reading.kind = row->kind;
    if (reading.kind == PortKind::StandardUart) {
        reading.transmitFifo = readNumber(ttyFolder(port) / "xmit_fifo_size");
        reading.receiveTrigger = readNumber(ttyFolder(port) / "rx_trig_bytes");
    } else {
        reading.latencyTimer = readNumber(latencyFile(port));
    }
    return reading;
}

int SerialPortTree::writeReceiveTrigger(const std::string &port, int bytes) const
{
    return writeNumber(ttyFolder(port) / "rx_trig_bytes", bytes);
}

int SerialPortTree::writeLatencyTimer(const std::string &port, int milliseconds) const
{
    return writeNumber(latencyFile(port), milliseconds);
}
