#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Line-error bits reported with a received byte. They keep the values of the other platform's
// communications error word, so the serial port can hand them on unchanged.
namespace lineError {
constexpr uint32_t receiveOverflow = 0x01;
constexpr uint32_t overrun = 0x02;
constexpr uint32_t parity = 0x04;
constexpr uint32_t framing = 0x08;
constexpr uint32_t lineBreak = 0x10;
constexpr uint32_t transmitFull = 0x100;
constexpr uint32_t ioError = 0x400;
} // namespace lineError

// The line settings in the codes the settings file uses.
struct SerialLineSettings {
    int baudRate = 2400;
    int dataBits = 8;   // 5 to 8
    int parity = 2;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int stopBits = 0;   // 0 one, 1 one and a half, 2 two
    int dtrControl = 1; // 0 disable, 1 enable, 2 handshake
    int rtsControl = 1; // 0 disable, 1 enable, 2 handshake, 3 toggle around each transmission
    bool ctsFlow = false;
    bool dsrFlow = false;
    bool dsrSensitivity = false;
};

// What one attempt to read a byte found.
enum class LineRead {
    byte,  // a byte was read (possibly with line errors)
    empty, // nothing has arrived
    lost,  // the device has gone (unplugged, or the far end of a pty closed)
};

// One serial device, as the serial port drives it. The POSIX implementation sits on termios; the
// tests put a fake here to produce the line errors a pty cannot. Only one thread uses a line,
// except interrupt(), which any thread may call.
class SerialLine {
public:
    virtual ~SerialLine() = default;

    // Opens the device exclusively and non-blocking. False (and closed) when it cannot be opened;
    // getOpenError then says why.
    virtual bool open(const std::string &path) = 0;
    // The errno of the last open that failed (EBUSY when another program holds the device, ENOTTY
    // when it is no serial device); 0 after an open that succeeded.
    virtual int getOpenError() const { return 0; }
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Raw mode with the given framing. Settings a device refuses are not fatal: false is returned
    // and the line stays usable.
    virtual bool configure(const SerialLineSettings &settings) = 0;

    // Never blocks. `errors` receives the line-error bits of the byte (0 when none).
    virtual LineRead readByte(uint8_t &byte, uint32_t &errors) = 0;

    // Waits until a byte can be read, the line is lost, interrupt() is called or the time has
    // passed. True unless the time ran out or the wait was interrupted. While closed it only waits.
    virtual bool waitReadable(uint32_t timeoutUs) = 0;

    // Wakes a waitReadable in progress, or the next one. Any thread.
    virtual void interrupt() = 0;

    // Hands every byte to the device within the time; the number written, -1 on failure.
    virtual int write(const uint8_t *bytes, int count, uint32_t timeoutMs) = 0;

    // Waits until the transmitter is empty (the last bit is on the wire), at most the given time.
    virtual bool drain(uint32_t timeoutMs) = 0;

    // Throws away what has been received and not yet read, and/or what waits to be sent.
    virtual void purge(bool receive, bool transmit) = 0;

    // Modem lines by hand; false when the device has no such line (a pty).
    virtual bool setDtr(bool raised) = 0;
    virtual bool setRts(bool raised) = 0;
    // True while the device drives RTS around transmissions itself (kernel RS485 mode).
    virtual bool hasAutomaticRts() const = 0;
};

std::unique_ptr<SerialLine> createPosixSerialLine();

// Why a device could not be opened, as the engineer reads it: the system's reason and what to do
// about it (for a refusal, what the device's mode and the user's groups leave to do; the advice is
// empty where there is nothing to add).
struct SerialOpenFailure {
    std::string reason;
    std::string advice;
};
SerialOpenFailure describeSerialOpenFailure(const std::string &path, int error);
// The two in one line: "reason - advice".
std::string serialOpenErrorText(const std::string &path, int error);

// Bits on the wire per character: start bit, data bits, parity bit when there is parity, stop
// bits (one and a half counts as two).
inline int bitsPerCharacter(int dataBits, int parity, int stopBits)
{
    return 1 + dataBits + (parity != 0 ? 1 : 0) + (stopBits == 0 ? 1 : 2);
}

} // namespace platform
