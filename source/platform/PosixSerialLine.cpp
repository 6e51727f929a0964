#include "platform/SerialLine.h"

#include "platform/PollFor.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

bool setArbitraryBaudRate(int fd, int baudRate);

namespace {

constexpr uint8_t markByte = 0xFF;

speed_t standardSpeed(int baudRate)
{
    switch (baudRate) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    default:
        return B0;
    }
}

bool isLost(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

// Counters of line events kept by the UART driver; a pty has none.
struct Counts {
    int frame = 0;
    int parity = 0;
    int brk = 0;
    int overrun = 0;
    int bufOverrun = 0;
};

class PosixSerialLine : public SerialLine {
public:
    PosixSerialLine() { m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~PosixSerialLine() override
    {
        close();
        if (m_wakeFd >= 0)
            ::close(m_wakeFd);
    }

    bool open(const std::string &path) override
    {
        close();
        m_openError = 0;
        if (path.empty()) {
            m_openError = ENOENT;
            return false;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            m_openError = errno;
            tracef("SerialLine: cannot open %s: %s", path.c_str(), std::strerror(errno));
            return false;
        }
        if (!::isatty(fd)) {
            m_openError = ENOTTY;
            tracef("SerialLine: %s is not a terminal device", path.c_str());
            ::close(fd);
            return false;
        }
        // Not shared: a second program (or a second driver) must not read our replies.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            m_openError = EBUSY;
            tracef("SerialLine: %s is in use", path.c_str());
            ::close(fd);
            return false;
        }
        if (::ioctl(fd, TIOCEXCL) != 0)
            tracef("SerialLine: exclusive mode refused on %s", path.c_str());
        m_fd = fd;
        m_automaticRts = false;
        m_countsSupported = true;
        m_length = m_position = 0;
        m_pendingErrors = 0;
        m_pending = Counts{};
        readCounts(m_lastCounts);
        return true;
    }

    void close() override
    {
        if (m_fd < 0)
            return;
        if (m_automaticRts)
            setKernelRs485(false);
        // The exclusive flag belongs to the tty, not to this descriptor: while anything else keeps
        // the tty alive (the far end of a pty, another program's descriptor) it would go on
        // refusing everyone but root.
        ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
        m_length = m_position = 0;
        m_automaticRts = false;
    }

    bool isOpen() const override { return m_fd >= 0; }
    int getOpenError() const override { return m_openError; }

    bool configure(const SerialLineSettings &s) override
    {
        if (m_fd < 0)
            return false;
        termios t{};
        if (::tcgetattr(m_fd, &t) != 0)
            return false;
        m_parityEnabled = s.parity != 0;
        t.c_iflag &=
            ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | IUCLC);
        // Errors and breaks arrive marked in the byte stream (0xFF 0x00 x); a data 0xFF is doubled.
        t.c_iflag |= PARMRK;
        if (m_parityEnabled)
            t.c_iflag |= INPCK;
        else
            t.c_iflag &= ~INPCK;
        t.c_oflag &= ~OPOST;
        t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
        t.c_cflag |= CREAD | CLOCAL;
        switch (s.dataBits) {
        case 5:
            t.c_cflag |= CS5;
            break;
        case 6:
            t.c_cflag |= CS6;
            break;
        case 7:
            t.c_cflag |= CS7;
            break;
        default:
            t.c_cflag |= CS8;
            break;
        }
        switch (s.parity) {
        case 1:
            t.c_cflag |= PARENB | PARODD;
            break;
        case 2:
            t.c_cflag |= PARENB;
            break;
        case 3:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break; // mark
        case 4:
            t.c_cflag |= PARENB | CMSPAR;
            break; // space
        default:
            break;
        }
        if (s.stopBits == 1)
            trace("SerialLine: one and a half stop bits are sent as two");
        if (s.stopBits != 0)
            t.c_cflag |= CSTOPB;
        if (s.ctsFlow || s.rtsControl == 2)
            t.c_cflag |= CRTSCTS;
        if (s.dsrFlow || s.dtrControl == 2 || s.dsrSensitivity)
            trace("SerialLine: DSR/DTR handshaking is not available and is left off");
        // Blocking reads would wait for one byte; the descriptor is non-blocking, so an empty line
        // reads as EAGAIN and a hang-up as end of file.
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        const speed_t speed = standardSpeed(s.baudRate);
        if (speed != B0) {
            ::cfsetispeed(&t, speed);
            ::cfsetospeed(&t, speed);
        }
        // The time one character takes on the line at these settings.
        m_characterTime = std::chrono::nanoseconds(
            s.baudRate > 0 ? 1'000'000'000LL * bitsPerCharacter(s.dataBits, s.parity, s.stopBits) / s.baudRate
                           : 0);
        m_lineFreeAt = {};
        bool ok = ::tcsetattr(m_fd, TCSANOW, &t) == 0;
        if (ok && speed == B0 && !setArbitraryBaudRate(m_fd, s.baudRate)) {
            tracef("SerialLine: baud rate %d refused", s.baudRate);
            ok = false;
        }

        if (m_automaticRts)
            setKernelRs485(false);
        m_automaticRts = false;
        if (s.rtsControl == 3)
            m_automaticRts = setKernelRs485(true);
        if (s.dtrControl != 2)
            setDtr(s.dtrControl == 1);
        if (s.rtsControl == 0 || s.rtsControl == 1 || (s.rtsControl == 3 && !m_automaticRts))
            setRts(s.rtsControl == 1);
        return ok;
    }

    LineRead readByte(uint8_t &byte, uint32_t &errors) override
    {
        errors = 0;
        if (m_fd < 0)
            return LineRead::empty;
        for (;;) {
            const int available = m_length - m_position;
            if (available > 0 && m_buffer[m_position] != markByte) {
                byte = m_buffer[m_position++];
                errors = takePendingErrors();
                return LineRead::byte;
            }
            if (available >= 2 && m_buffer[m_position + 1] == markByte) {
                m_position += 2;
                byte = markByte;
                errors = takePendingErrors();
                return LineRead::byte;
            }
            if (available >= 2 && m_buffer[m_position + 1] != 0) {
                // Not a mark the line discipline makes; hand the 0xFF on as data.
                byte = m_buffer[m_position++];
                errors = takePendingErrors();
                return LineRead::byte;
            }
            if (available >= 3) {
                byte = m_buffer[m_position + 2];
                m_position += 3;
                errors = takePendingErrors() | classifyMark(byte);
                return LineRead::byte;
            }
            const LineRead filled = fill();
            if (filled != LineRead::byte)
                return filled;
        }
    }

    bool waitReadable(uint32_t timeoutUs) override
    {
        if (m_fd >= 0 && hasCompleteUnit())
            return true;
        pollfd fds[2];
        int count = 0;
        fds[count++] = {m_wakeFd, POLLIN, 0};
        if (m_fd >= 0)
            fds[count++] = {m_fd, POLLIN, 0};
        const int ready = pollFor(fds, static_cast<nfds_t>(count), std::chrono::microseconds(timeoutUs));
        if (ready <= 0)
            return false;
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
            return false;
        }
        return count > 1 && fds[1].revents != 0;
    }

    void interrupt() override
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }

    int write(const uint8_t *bytes, int count, uint32_t timeoutMs) override
    {
        if (m_fd < 0 || count < 0)
            return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int written = 0;
        while (written < count) {
            const ssize_t n = ::write(m_fd, bytes + written, static_cast<size_t>(count - written));
            if (n > 0) {
                written += static_cast<int>(n);
                // The line sends what it is given one character after the other.
                m_lineFreeAt = std::max(m_lineFreeAt, std::chrono::steady_clock::now()) + n * m_characterTime;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN)
                return -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd out{m_fd, POLLOUT, 0};
            if (pollFor(&out, 1, left) < 0)
                return -1;
            if (out.revents & (POLLERR | POLLHUP))
                return written > 0 ? written : -1;
        }
        return written;
    }

    bool drain(uint32_t timeoutMs) override
    {
        if (m_fd < 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int queued = 0;
            if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0) {
                // No queue count: let the driver wait (a frame takes a few character times). A
                // handled signal ends that wait with EINTR, SA_RESTART or not: it goes on.
                while (::tcdrain(m_fd) != 0) {
                    if (errno != EINTR)
                        return false;
                }
                return true;
            }
            if (queued == 0) {
                unsigned int lineStatus = 0;
                // The UART's shift register empties after its queue.
                if (::ioctl(m_fd, TIOCSERGETLSR, &lineStatus) == 0) {
                    if (lineStatus & TIOCSER_TEMT)
                        return true;
                } else {
                    // Where the device cannot tell (a pty, a USB converter with a buffer of its
                    // own), what was written has left once the line has had the time to send it at
                    // its speed: a frame is never taken as sent sooner than the line could send it.
                    std::this_thread::sleep_until(std::min(m_lineFreeAt, deadline));
                    return m_lineFreeAt <= deadline;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void purge(bool receive, bool transmit) override
    {
        if (receive) {
            m_length = m_position = 0;
            m_pendingErrors = 0;
        }
        if (transmit)
            m_lineFreeAt = {};
        if (m_fd < 0)
            return;
        // Only what still waits to be sent is thrown away. A pty hands every write to its far end
        // at once and counts nothing as queued; flushing its output would empty the far end's input,
        // frames that have left.
        int queued = 0;
        if (transmit && ::ioctl(m_fd, TIOCOUTQ, &queued) == 0 && queued == 0)
            transmit = false;
        if (receive && transmit)
            ::tcflush(m_fd, TCIOFLUSH);
        else if (receive)
            ::tcflush(m_fd, TCIFLUSH);
        else if (transmit)
            ::tcflush(m_fd, TCOFLUSH);
    }

    bool setDtr(bool raised) override { return setModemLine(TIOCM_DTR, raised); }

    bool setRts(bool raised) override
    {
        // In kernel RS485 mode the UART drives RTS itself; a hand change would fight it.
        if (m_automaticRts)
            return true;
        return setModemLine(TIOCM_RTS, raised);
    }

    bool hasAutomaticRts() const override { return m_automaticRts; }

private:
    bool setModemLine(int line, bool raised)
    {
        if (m_fd < 0)
            return false;
        return ::ioctl(m_fd, raised ? TIOCMBIS : TIOCMBIC, &line) == 0;
    }

    bool setKernelRs485(bool on)
    {
        serial_rs485 rs{};
        if (::ioctl(m_fd, TIOCGRS485, &rs) != 0)
            return false;
        if (on) {
            rs.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
            rs.flags &= ~SER_RS485_RTS_AFTER_SEND;
        } else {
            rs.flags &= ~SER_RS485_ENABLED;
        }
        return ::ioctl(m_fd, TIOCSRS485, &rs) == 0;
    }

    bool readCounts(Counts &counts)
    {
        if (!m_countsSupported || m_fd < 0)
            return false;
        serial_icounter_struct ic{};
        if (::ioctl(m_fd, TIOCGICOUNT, &ic) != 0) {
            m_countsSupported = false;
            return false;
        }
        counts = {ic.frame, ic.parity, ic.brk, ic.overrun, ic.buf_overrun};
        return true;
    }

    // Adds what the driver counted since the last look to the counts not yet given to a byte.
    void collectCounts()
    {
        Counts now;
        if (!readCounts(now))
            return;
        m_pending.frame += now.frame - m_lastCounts.frame;
        m_pending.parity += now.parity - m_lastCounts.parity;
        m_pending.brk += now.brk - m_lastCounts.brk;
        m_pending.overrun += now.overrun - m_lastCounts.overrun;
        m_pending.bufOverrun += now.bufOverrun - m_lastCounts.bufOverrun;
        m_lastCounts = now;
        if (m_pending.overrun > 0)
            m_pendingErrors |= lineError::overrun;
        if (m_pending.bufOverrun > 0)
            m_pendingErrors |= lineError::receiveOverflow;
        m_pending.overrun = m_pending.bufOverrun = 0;
    }

    // A marked byte: which error it was, from the driver's counters where it keeps them.
    uint32_t classifyMark(uint8_t byte)
    {
        collectCounts();
        if (m_pending.brk > 0) {
            --m_pending.brk;
            return lineError::lineBreak;
        }
        if (m_pending.frame > 0) {
            --m_pending.frame;
            return lineError::framing;
        }
        if (m_pending.parity > 0) {
            --m_pending.parity;
            return lineError::parity;
        }
        if (byte == 0)
            return lineError::lineBreak;
        return m_parityEnabled ? lineError::parity : lineError::framing;
    }

    uint32_t takePendingErrors()
    {
        const uint32_t errors = m_pendingErrors;
        m_pendingErrors = 0;
        return errors;
    }

    bool hasCompleteUnit() const
    {
        const int available = m_length - m_position;
        if (available <= 0)
            return false;
        if (m_buffer[m_position] != markByte || available >= 3)
            return true;
        return available == 2 && m_buffer[m_position + 1] != 0;
    }

    // Reads what has arrived behind the bytes not yet handed out.
    LineRead fill()
    {
        if (m_position > 0) {
            std::memmove(m_buffer, m_buffer + m_position, static_cast<size_t>(m_length - m_position));
            m_length -= m_position;
            m_position = 0;
        }
        const ssize_t n = ::read(m_fd, m_buffer + m_length, sizeof m_buffer - static_cast<size_t>(m_length));
        if (n > 0) {
            m_length += static_cast<int>(n);
            if (m_countsSupported)
                collectCounts();
            return LineRead::byte;
        }
        if (n == 0 || isLost(errno))
            return LineRead::lost;
        return LineRead::empty;
    }

    int m_fd = -1;
    int m_openError = 0;
    int m_wakeFd = -1;
    // The line's time per character, and when it will have sent everything written so far.
    std::chrono::nanoseconds m_characterTime{0};
    std::chrono::steady_clock::time_point m_lineFreeAt{};
    bool m_automaticRts = false;
    bool m_parityEnabled = false;
    bool m_countsSupported = true;
    Counts m_lastCounts;
    Counts m_pending;
    uint32_t m_pendingErrors = 0;
    uint8_t m_buffer[512];
    int m_length = 0;
    int m_position = 0;
};

} // namespace

std::unique_ptr<SerialLine> createPosixSerialLine()
{
    return std::make_unique<PosixSerialLine>();
}

} // namespace platform
