#include "platform/SysfsSerialPorts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The kernel keeps a tty's name in 64 bytes with its terminating zero; a longer entry is not a port.
constexpr std::size_t maxPortNameLength = 63;
// A sysfs number is a few digits and a newline; anything longer is not one.
constexpr std::size_t maxNumberText = 24;
// How far up the device tree a port's own driver is looked for.
constexpr int maxDriverLevels = 4;
// The UART type of a serial_core port whose hardware was not found.
constexpr int portUnknown = 0;
// Newer kernels hang each serial_core port below "ctrl" and "port" devices of this bus; the UART's
// own driver sits further up.
constexpr const char *serialBaseBus = "serial-base";
// Where udev keeps the names of serial devices that stay the same when they are plugged in again.
constexpr const char *byIdFolder = "dev/serial/by-id";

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

SysfsSerialPorts::SysfsSerialPorts(fs::path root) : m_root(std::move(root)) {}

fs::path SysfsSerialPorts::ttyFolder(const std::string &port) const
{
    return m_root / "sys/class/tty" / port;
}

bool SysfsSerialPorts::isPortName(const std::string &name)
{
    return !name.empty() && name.size() <= maxPortNameLength && name != "." && name != ".." &&
           name.find('/') == std::string::npos;
}

std::optional<long> SysfsSerialPorts::readNumber(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(maxNumberText + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxNumberText)
        return std::nullopt;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    long value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::string SysfsSerialPorts::driverOf(const std::string &port) const
{
    if (!isPortName(port))
        return {};
    std::error_code ec;
    fs::path device = fs::canonical(ttyFolder(port) / "device", ec);
    for (int level = 0; !ec && level < maxDriverLevels; ++level) {
        const fs::path driver = fs::canonical(device / "driver", ec);
        if (ec)
            break;
        if (driver.parent_path().parent_path().filename() != serialBaseBus)
            return driver.filename().string();
        device = device.parent_path();
    }
    return {};
}

bool SysfsSerialPorts::isPresent(const std::string &port) const
{
    const std::optional<long> type = readNumber(ttyFolder(port) / "type");
    return !type || *type != portUnknown;
}

std::vector<std::string> SysfsSerialPorts::listPorts() const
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

std::vector<PresentSerialPort> SysfsSerialPorts::listPresent() const
{
    // The by-id names are links such as usb-FTDI_..-if00-port0 -> ../../ttyUSB0.
    std::map<std::string, std::vector<std::string>> byId;
    std::error_code ec;
    for (fs::directory_iterator it(m_root / byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        const std::string port = target.filename().string();
        const std::string name = it->path().filename().string();
        if (linkError || !isPortName(port) || !isPortName(name))
            continue;
        byId[port].push_back("/" + std::string(byIdFolder) + "/" + name);
    }
    std::vector<PresentSerialPort> present;
    for (const std::string &name : listPorts()) {
        PresentSerialPort port{name, "/dev/" + name, {}};
        if (const auto found = byId.find(name); found != byId.end()) {
            port.byIdPaths = found->second;
            std::sort(port.byIdPaths.begin(), port.byIdPaths.end());
        }
        present.push_back(std::move(port));
    }
    return present;
}

} // namespace platform
