#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// What a serial port can do, in the form of the other platform's communications-properties record
// (its field names and bit values), which the system information window shows row by row.
struct CommProperties {
    uint32_t maxTxQueue = 0; // bytes; 0 = no maximum
    uint32_t maxRxQueue = 0;
    uint32_t maxBaud = 0; // one baud bit, or baudUser
    uint32_t provCapabilities = 0;
    uint32_t settableParams = 0;
    uint32_t settableBaud = 0;
    uint16_t settableData = 0;
    uint16_t settableStopParity = 0;
    uint32_t currentTxQueue = 0; // bytes; 0 = not known
    uint32_t currentRxQueue = 0;
};

// Baud bits.
constexpr uint32_t baud075 = 0x1, baud110 = 0x2, baud134_5 = 0x4, baud150 = 0x8, baud300 = 0x10,
                   baud600 = 0x20, baud1200 = 0x40, baud1800 = 0x80, baud2400 = 0x100, baud4800 = 0x200,
                   baud7200 = 0x400, baud9600 = 0x800, baud14400 = 0x1000, baud19200 = 0x2000,
                   baud38400 = 0x4000, baud56k = 0x8000, baud128k = 0x10000, baud115200 = 0x20000,
                   baud57600 = 0x40000, baudUser = 0x10000000;
// Provider capability bits.
constexpr uint32_t pcfDtrDsr = 0x1, pcfRtsCts = 0x2, pcfRlsd = 0x4, pcfParityCheck = 0x8, pcfXonXoff = 0x10,
                   pcfSetXChar = 0x20, pcfTotalTimeouts = 0x40, pcfIntTimeouts = 0x80,
                   pcfSpecialChars = 0x100, pcf16BitMode = 0x200;
// Settable-parameter bits.
constexpr uint32_t spParity = 0x1, spBaud = 0x2, spDataBits = 0x4, spStopBits = 0x8, spHandshaking = 0x10,
                   spParityCheck = 0x20, spRlsd = 0x40;
// Data-bits bits.
constexpr uint16_t dataBits5 = 0x1, dataBits6 = 0x2, dataBits7 = 0x4, dataBits8 = 0x8, dataBits16 = 0x10,
                   dataBits16X = 0x20;
// Stop-bits and parity bits (one field).
constexpr uint16_t stopBits10 = 0x1, stopBits15 = 0x2, stopBits20 = 0x4, parityNone = 0x100,
                   parityOdd = 0x200, parityEven = 0x400, parityMark = 0x800, paritySpace = 0x1000;

// Examines the port at a device path (/dev/ttyS0, or a link to one such as /dev/serial/by-id/...)
// from the sysfs tree below `sysRoot` ("/" in the program). The port is never opened: opening one
// raises its modem lines and fails while another program holds it. Empty when the kernel shows no
// hardware behind that name.
//
// A port takes every setting through termios, so the settable parts are the same for all ports;
// the fastest rate is the UART's clock divided by 16 where the kernel gives the clock. The kernel
// reports no queue sizes: they read as 0.
std::optional<CommProperties> examineSerialPort(const std::filesystem::path &sysRoot,
                                                const std::string &devicePath);

} // namespace platform
