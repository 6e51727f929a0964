// Kept apart from the termios code: the kernel's termios2 header cannot share a unit with the C
// library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

// Any rate the UART can make, for rates that have no B-constant.
bool setArbitraryBaudRate(int fd, int baudRate)
{
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(baudRate);
    settings.c_ospeed = static_cast<speed_t>(baudRate);
    return ioctl(fd, TCSETS2, &settings) == 0;
}

} // namespace platform
