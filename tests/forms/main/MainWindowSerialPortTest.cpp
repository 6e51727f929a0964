#include "support/Patience.h"
#include "support/TtyAccess.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/manager/BasicModeManager.h"
#include "modes/ModeMachine.h"

#include <QAction>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CM = ControlMatrix;

class MainWindowSerialPort : public testing::Test {
protected:
    void SetUp() override
    {
        f.window->FormCreate();
        f.boxes.shown.clear();
    }

    void enterTpr()
    {
        f.links.answers = {LinkChooser::TprSign};
        f.window->m_actions[CM::actF2]->trigger();
        ASSERT_EQ(f.window->mode(), modeTpr);
    }

    MainWindowFixture f;
};

// A serial mode gives its port back when it is left: while the mode runs nobody else may open it,
// afterwards anybody the device's mode lets in may (picocom, or the mode entered next), although the
// far end of the pty and a second descriptor keep the tty alive, as a socat bridge would.
TEST_F(MainWindowSerialPort, LeavingTheModeLeavesThePortOpenToOthers)
{
    f.devices.addDevice({.address = 9});
    const std::string device = f.outstation->slavePath();
    ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(held, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        enterTpr();
        ASSERT_TRUE(f.pumpUntil([&] { return ttyaccess::exclusive(held) == 1; }, patientWaitMs));
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(device), EBUSY);
        f.devices.clearReceived();
        f.window->m_busy = true;
        f.window->modes().basicManager().sendStatusRequest(9);
        ASSERT_TRUE(f.pumpUntil([&] { return !f.window->m_busy; }, patientWaitMs));
        EXPECT_EQ(f.devices.countReceived(9, 0x22), 1u);

        f.window->m_actions[CM::actF7]->trigger();
        ASSERT_EQ(f.window->mode(), modeOff);
        EXPECT_EQ(ttyaccess::exclusive(held), 0);
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(device), 0);
    }
    EXPECT_TRUE(f.boxes.shown.empty());
    ::close(held);
}

} // namespace
