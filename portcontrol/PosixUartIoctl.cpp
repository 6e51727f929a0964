/*
 * Sets a UART's transmit FIFO size in three steps: TIOCGSERIAL reads the port's serial_struct,
 * only xmit_fifo_size is changed, and TIOCSSERIAL writes the struct back. It returns 0, or the
 * errno of the first step that failed.
 */
#include "PosixUartIoctl.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

int PosixUartIoctl::setTransmitFifoSize(const std::string &device, int bytes)
{
    // Non-blocking, so that a port without carrier does not hold the window.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) {
        result = errno;
    } else {
        info.xmit_fifo_size = bytes;
        if (::ioctl(fd, TIOCSSERIAL, &info) != 0)
            result = errno;
    }
    ::close(fd);
    return result;
}
