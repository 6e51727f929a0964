/*
 * Drives a Linux tty carrying N_HDLC. open takes the device exclusively and switches its line
 * discipline, after which each read or write call moves one frame. setLine, setRts and setDtr
 * program the port first and record the value in the base only on success, so the base's copy
 * holds settings the port accepted. read maps errno to the adapter's error codes, and waitReadable
 * uses the base's poll with wake.
 */
#include "comms/hdlc/TtyHdlcAdapter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The line discipline number of N_HDLC (linux/tty.h).
constexpr int lineDisciplineHdlc = 13;

speed_t speedOf(uint32_t baudRate)
{
    // Only 2400 and 4800 map to themselves; any other rate, 9600 or 19200 alike, runs the port at
    // 9600.
    switch (baudRate) {
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    default:
        return B9600;
    }
}

// The exclusive flag stays with the tty after this descriptor is gone; cleared first, the device
// can be opened again by whoever may.
void closeShared(int fd)
{
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

} // namespace

TtyHdlcAdapter::~TtyHdlcAdapter()
{
    close();
}

bool TtyHdlcAdapter::open(const std::string &deviceName)
{
    // Reopening first releases any descriptor already held, clearing its exclusive flag.
    close();
    // Non-blocking, so read returns at once with EAGAIN when no frame waits, as the base's rule
    // that reads never block requires.
    const int fd = ::open(deviceName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int discipline = lineDisciplineHdlc;
    // Exclusive mode is set before the discipline; either failure closes through closeShared, so
    // the exclusive flag is not left on the tty.
    if (::ioctl(fd, TIOCEXCL) != 0 || ::ioctl(fd, TIOCSETD, &discipline) != 0) {
        closeShared(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TtyHdlcAdapter::close()
{
    if (m_fd >= 0)
        closeShared(m_fd);
    m_fd = -1;
}

bool TtyHdlcAdapter::setLine(const SyncLineSettings &line)
{
    termios settings{};
    if (!isOpen() || ::tcgetattr(m_fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, speedOf(line.baudRate));
    if (line.ctsFlow)
        settings.c_cflag |= CRTSCTS;
    else
        settings.c_cflag &= ~CRTSCTS;
    if (::tcsetattr(m_fd, TCSANOW, &settings) != 0)
        return false;
    return SyncAdapter::setLine(line);
}

bool TtyHdlcAdapter::setModemLine(int line, bool on)
{
    // TIOCMBIS and TIOCMBIC take the modem bit by pointer and set or clear only that bit.
    return isOpen() && ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0;
}

bool TtyHdlcAdapter::setRts(bool on)
{
    return setModemLine(TIOCM_RTS, on) && SyncAdapter::setRts(on);
}

bool TtyHdlcAdapter::setDtr(bool on)
{
    return setModemLine(TIOCM_DTR, on) && SyncAdapter::setDtr(on);
}

bool TtyHdlcAdapter::read(uint8_t *buffer, std::size_t capacity, std::size_t &count, int &error)
{
    count = 0;
    if (!isOpen()) {
        error = notOpen;
        return false;
    }
    const ssize_t got = ::read(m_fd, buffer, capacity);
    if (got >= 0) {
        count = static_cast<std::size_t>(got);
        return true;
    }
    // EAGAIN (nothing waiting) or EINTR reports success with count 0, the base's "none waits";
    // every errno not named below becomes lineFailure.
    if (errno == EAGAIN || errno == EINTR)
        return true;
    // N_HDLC refuses a frame larger than the buffer; a CRC failure shows as an I/O error.
    error = errno == EOVERFLOW ? frameTooLong : errno == EIO ? crcError : lineFailure;
    return false;
}

bool TtyHdlcAdapter::write(const uint8_t *bytes, std::size_t length, std::size_t &written, int &error)
{
    written = 0;
    if (!isOpen()) {
        error = notOpen;
        return false;
    }
    const ssize_t sent = ::write(m_fd, bytes, length);
    if (sent < 0) {
        error = lineFailure;
        return false;
    }
    // A short count is still success; only written tells it apart from a full write.
    written = static_cast<std::size_t>(sent);
    return true;
}

bool TtyHdlcAdapter::waitReadable(int ms)
{
    return waitOn(m_fd, ms);
}
