#include "platform/CommProperties.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// How far up the device tree a port's own driver is looked for.
constexpr int maxDriverLevels = 4;
// Newer kernels hang each serial_core port below "ctrl" and "port" devices of this bus.
constexpr const char *serialBaseBus = "serial-base";
// The UART type of a serial_core port whose hardware was not found.
constexpr long portUnknown = 0;
// A sysfs number is a few digits and a newline; anything longer is not one.
constexpr std::size_t maxNumberText = 24;
// A UART divides its clock by 16 for the fastest rate.
constexpr long uartClockDivisor = 16;

struct BaudBit {
    long rate; // bits per second; 134.5 counts as 134
    uint32_t bit;
};

constexpr BaudBit baudBits[] = {
    {75, baud075},    {110, baud110},     {134, baud134_5},     {150, baud150},     {300, baud300},
    {600, baud600},   {1200, baud1200},   {1800, baud1800},     {2400, baud2400},   {4800, baud4800},
    {7200, baud7200}, {9600, baud9600},   {14400, baud14400},   {19200, baud19200}, {38400, baud38400},
    {56000, baud56k}, {57600, baud57600}, {115200, baud115200}, {128000, baud128k},
};

std::optional<long> readNumber(const fs::path &file)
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

// Whether the tty has hardware with a driver of its own (virtual terminals have none).
bool hasDriver(const fs::path &ttyFolder)
{
    std::error_code ec;
    fs::path device = fs::canonical(ttyFolder / "device", ec);
    for (int level = 0; !ec && level < maxDriverLevels; ++level) {
        const fs::path driver = fs::canonical(device / "driver", ec);
        if (ec)
            return false;
        if (driver.parent_path().parent_path().filename() != serialBaseBus)
            return true;
        device = device.parent_path();
    }
    return false;
}

} // namespace

std::optional<CommProperties> examineSerialPort(const fs::path &sysRoot, const std::string &devicePath)
{
    if (devicePath.empty())
        return std::nullopt;
    // A link such as /dev/serial/by-id/... names the tty it leads to; resolving it opens nothing.
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(devicePath, ec);
    if (ec)
        resolved = devicePath;
    const std::string name = resolved.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    const fs::path tty = sysRoot / "sys/class/tty" / name;
    if (!hasDriver(tty))
        return std::nullopt;
    const std::optional<long> type = readNumber(tty / "type");
    if (type && *type == portUnknown)
        return std::nullopt;

    CommProperties p;
    p.provCapabilities = pcfDtrDsr | pcfRtsCts | pcfRlsd | pcfParityCheck | pcfXonXoff | pcfSetXChar |
                         pcfTotalTimeouts | pcfIntTimeouts | pcfSpecialChars;
    p.settableParams = spParity | spBaud | spDataBits | spStopBits | spHandshaking | spParityCheck | spRlsd;
    p.settableData = dataBits5 | dataBits6 | dataBits7 | dataBits8;
    // 1.5 stop bits are taken as 2.
    p.settableStopParity =
        stopBits10 | stopBits20 | parityNone | parityOdd | parityEven | parityMark | paritySpace;
    // Any rate can be asked for; the standard ones up to the UART's limit where it is known.
    const std::optional<long> clock = readNumber(tty / "uartclk");
    const long fastest = clock && *clock >= uartClockDivisor ? *clock / uartClockDivisor : 0;
    p.maxBaud = baudUser;
    p.settableBaud = baudUser;
    for (const BaudBit &b : baudBits) {
        if (fastest == 0 || b.rate <= fastest)
            p.settableBaud |= b.bit;
        if (b.rate == fastest)
            p.maxBaud = b.bit;
    }
    return p;
}

} // namespace platform
