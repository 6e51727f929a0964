#include "portcontrol/PosixUartIoctl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <unistd.h>

namespace {

// A port that cannot be opened, or whose driver has no UART settings (a pseudo-terminal), gives the
// kernel's refusal and never success.
TEST(PosixUartIoctl, APortWithoutUartSettingsGivesTheKernelsError)
{
    PosixUartIoctl ioctl;
    EXPECT_EQ(ioctl.setTransmitFifoSize("/nonexistent/ttyS0", 16), ENOENT);

    int master = -1;
    int slave = -1;
    char name[64] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    EXPECT_NE(ioctl.setTransmitFifoSize(name, 16), 0);
    ::close(slave);
    ::close(master);
}

} // namespace
