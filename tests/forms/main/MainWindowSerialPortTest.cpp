#include "support/FakeSysfsTree.h"
#include "support/FileText.h"
#include "support/Patience.h"
#include "support/PtyPair.h"
#include "support/TtyAccess.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"

#include "comms/manager/BasicModeManager.h"
#include "core/settings/Configuration.h"
#include "forms/settings/TFormBasicConfig.h"
#include "modes/ModeMachine.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

    // A key as the engineer presses it in whatever has the focus.
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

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

// Configure > Serial as the main window opens it: the ports there now come first and are marked,
// under the names udev gives them (by-id, else by-path) whatever they lead to, a pty among them, and
// with the simulator's pty that [Ports] gives COM7; a path typed for one number stays when the
// engineer steps on to another, and OK writes both.
TEST_F(MainWindowSerialPort, SerialConfigurationMarksThePortsThereAndKeepsEveryPathTyped)
{
    PtyPair loop;
    ASSERT_FALSE(loop.path().empty());
    const std::string byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";

    FakeSysfsTree sysfs(f.folder.path() / "root");
    sysfs.addUart("ttyS0", "16", "8");
    sysfs.addUsb("ttyUSB0", "ftdi_sio", "16");
    sysfs.addById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    sysfs.addByPath("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB0");
    sysfs.addOther("ttyACM0", "usb", "cdc_acm");
    sysfs.addByPath("pci-0000:00:14.0-usb-0:3:1.0", "ttyACM0");
    sysfs.addOutside(loop.path());
    sysfs.addById("usb-Virtual_Loop-if00-port0", loop.underDev());
    sysfs.addOutside(f.outstation->linkPath());
    TFormBasicConfig *dialog = f.window->FormBasicConfig;
    dialog->SetPortsRoot(sysfs.root());

    f.window->show();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    bool driven = false;
    const auto drive = [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), dialog);
        // The offscreen platform may leave the main window active under its modal dialog.
        QApplication::setActiveWindow(dialog);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        const QComboBox *ports = dialog->ComboBoxSerialPort;
        ASSERT_EQ(ports->count(), 255);
        QStringList first;
        for (int i = 0; i < 6; ++i)
            first << ports->itemText(i);
        EXPECT_EQ(first,
                  QStringList({
                      "COM1  /dev/ttyS0  (present)",
                      "COM2  /dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0  (present)",
                      "COM3  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0  (present)",
                      "COM4  /dev/serial/by-id/usb-Virtual_Loop-if00-port0  (present)",
                      QString::fromStdString("COM7  " + f.outstation->linkPath() + "  (present)"),
                      "COM5  /dev/ttyS4",
                  }));
        EXPECT_EQ(ports->currentIndex(), 4);
        ASSERT_TRUE(dialog->ComboBoxCommsMode->hasFocus());
        // COM5 is given the converter's by-path name, which is there; then the engineer steps on.
        press(Qt::Key_F3);
        press(Qt::Key_F3);
        EXPECT_EQ(dialog->EditDevicePath->text(), "/dev/ttyS4");
        press(Qt::Key_F9);
        ASSERT_TRUE(dialog->EditDevicePath->hasFocus());
        QTest::keyClick(dialog->EditDevicePath, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->EditDevicePath, QString::fromStdString(byPath));
        EXPECT_EQ(ports->currentText(), QString::fromStdString("COM5  " + byPath + "  (present)"));
        press(Qt::Key_F3);
        press(Qt::Key_F3);
        EXPECT_EQ(ports->currentText(), "COM6  /dev/ttyS5");
        EXPECT_EQ(dialog->EditDevicePath->text(), "/dev/ttyS5");
        EXPECT_EQ(ports->itemText(5), QString::fromStdString("COM5  " + byPath + "  (present)"));
        dialog->resize(dialog->sizeHint());
        saveToGallery(*dialog, QStringLiteral("serial-configuration-stepped-on"));
        dialog->ComboBoxSerialPort->showPopup();
        dialog->ComboBoxSerialPort->view()->scrollToTop();
        saveToGallery(*dialog->ComboBoxSerialPort->view(),
                      QStringLiteral("serial-configuration-present-ports"));
        dialog->ComboBoxSerialPort->hidePopup();
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        driven = true;
    };
    QTimer::singleShot(0, [&] {
        drive();
        // A check that failed on the way leaves the dialog to Cancel, so that the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
    QTest::keySequence(f.window, QKeySequence(Qt::CTRL | Qt::Key_1));

    ASSERT_TRUE(driven);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(f.boxes.shown.empty());
    const Configuration *settings = Configuration::getInstance();
    EXPECT_EQ(settings->getPort(), 6);
    EXPECT_EQ(settings->getPortPath(5), byPath);
    EXPECT_FALSE(settings->hasPortPath(6));
    EXPECT_EQ(settings->getPortPath(7), f.outstation->linkPath());
    // And so the settings file says, for the next run.
    EXPECT_NE(readFile(f.folder.path() / Configuration::fileName).find("COM5=" + byPath), std::string::npos);
}

} // namespace
