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
// Where udev keeps the names of serial devices that stay the same when they are plugged in again:
// by the device's own identity, then by the place it is plugged into.
constexpr const char *stableNameFolders[] = {"dev/serial/by-id", "dev/serial/by-path"};
// How many links are followed from a path to its device (udev's names are one).
constexpr int maxLinkSteps = 8;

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

std::string SysfsSerialPorts::deviceOf(const std::string &path) const
{
    fs::path current = fs::path(path).lexically_normal();
    for (int step = 0; step < maxLinkSteps; ++step) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(m_root / current.relative_path(), ec);
        if (ec)
            break;
        // An absolute target is taken below the root too; one that names itself ends the walk.
        const fs::path next =
            (target.is_absolute() ? target : current.parent_path() / target).lexically_normal();
        if (next == current)
            break;
        current = next;
    }
    return current.string();
}

bool SysfsSerialPorts::isPresentPath(const std::string &path) const
{
    if (path.empty() || path.front() != '/')
        return false;
    const fs::path device = deviceOf(path);
    const std::string name = device.filename().string();
    std::error_code ec;
    // A port the kernel knows with hardware behind it is judged as the list judges it: a UART slot
    // has its device node whether or not a UART sits in it.
    if (device.parent_path() == "/dev" && isPortName(name) && fs::is_symlink(ttyFolder(name) / "device", ec))
        return !driverOf(name).empty() && isPresent(name);
    return fs::is_character_file(m_root / device.relative_path(), ec);
}

std::vector<PresentSerialPort> SysfsSerialPorts::listPresent() const
{
    // Links such as by-id/usb-FTDI_..-if00-port0 -> ../../ttyUSB0, gathered by the device they lead to.
    std::map<std::string, std::vector<std::string>> names;
    for (const char *folder : stableNameFolders) {
        std::vector<std::string> entries;
        std::error_code ec;
        for (fs::directory_iterator it(m_root / folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (isPortName(name)) {
                // Appended piece by piece: GCC 12 at -O2 takes "/" + string for an overlapping
                // copy (-Wrestrict), which two separate strings cannot be.
                std::string entry = "/";
                entry.append(folder).append("/").append(name);
                entries.push_back(std::move(entry));
            }
        }
        std::sort(entries.begin(), entries.end());
        for (const std::string &entry : entries) {
            const std::string device = deviceOf(entry);
            if (device != entry)
                names[device].push_back(entry);
        }
    }
    std::vector<PresentSerialPort> present;
    for (const std::string &name : listPorts()) {
        PresentSerialPort port{name, "/dev/" + name, {}};
        if (const auto found = names.find(port.devicePath); found != names.end()) {
            port.stableNames = std::move(found->second);
            names.erase(found);
        }
        present.push_back(std::move(port));
    }
    // What else the names lead to, when it is there (a name udev has not yet taken away may lead
    // nowhere).
    for (auto &[device, stableNames] : names) {
        if (!isPresentPath(device))
            continue;
        const fs::path relative = fs::path(device).lexically_relative("/dev");
        const std::string name = relative.empty() || *relative.begin() == ".." ? device : relative.string();
        present.push_back({name, device, std::move(stableNames)});
    }
    return present;
}

} // namespace platform
