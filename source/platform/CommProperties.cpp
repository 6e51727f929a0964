#include "platform/CommProperties.h"

#include "platform/SysfsSerialPorts.h"

#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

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
    // Virtual terminals have no driver of their own; an empty UART slot has no hardware.
    const SysfsSerialPorts ports(sysRoot);
    if (ports.driverOf(name).empty() || !ports.isPresent(name))
        return std::nullopt;
    const fs::path tty = ports.ttyFolder(name);

    CommProperties p;
    p.provCapabilities = pcfDtrDsr | pcfRtsCts | pcfRlsd | pcfParityCheck | pcfXonXoff | pcfSetXChar |
                         pcfTotalTimeouts | pcfIntTimeouts | pcfSpecialChars;
    p.settableParams = spParity | spBaud | spDataBits | spStopBits | spHandshaking | spParityCheck | spRlsd;
    p.settableData = dataBits5 | dataBits6 | dataBits7 | dataBits8;
    // 1.5 stop bits are taken as 2.
    p.settableStopParity =
        stopBits10 | stopBits20 | parityNone | parityOdd | parityEven | parityMark | paritySpace;
    // Any rate can be asked for; the standard ones up to the UART's limit where it is known.
    const std::optional<long> clock = SysfsSerialPorts::readNumber(tty / "uartclk");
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
