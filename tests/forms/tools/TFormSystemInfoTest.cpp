#include "forms/tools/TFormSystemInfo.h"
#include "support/qt/QtTestApp.h"
#include "widgets/StringGrid.h"

#include "core/base/Version.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

CommProperties everything()
{
    CommProperties p;
    p.maxTxQueue = 0;
    p.maxRxQueue = 0;
    p.maxBaud = baud115200;
    p.provCapabilities = 0x3FF;
    p.settableParams = 0x7F;
    p.settableBaud = 0xFFFFFFFF;
    p.settableData = 0x3F;
    p.settableStopParity = 0x1F07;
    p.currentTxQueue = 4096;
    p.currentRxQueue = 4096;
    return p;
}

CommProperties little()
{
    CommProperties p;
    p.maxBaud = baud9600 | baud19200;
    p.provCapabilities = pcfRtsCts;
    p.settableBaud = baud9600;
    p.settableData = dataBits8;
    return p;
}

// COM1 has every property, COM3 only a few; the others have no hardware.
struct SystemWindow {
    bool app = (qtTestApp(), true);
    int examined = 0;
    TFormSystemInfo window{nullptr, [this](int port) {
                               ++examined;
                               TFormSystemInfo::PortRecord r;
                               r.path = "/dev/ttyS" + std::to_string(port - 1);
                               if (port == 1)
                                   r.properties = everything();
                               else if (port == 3)
                                   r.properties = little();
                               return r;
                           }};
    StringGridModel &cells() { return window.StringGridComms->cells(); }

    void show()
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST(SystemInformation, ShowingFillsTheAboutPageAndReturnsToTheFirstPort)
{
    SystemWindow s;
    EXPECT_EQ(s.examined, TFormSystemInfo::portCount) << "every port once, at construction";
    EXPECT_EQ(s.window.windowTitle(), QStringLiteral("System Information"));
    EXPECT_EQ(s.window.ComboBoxPort->count(), 255);
    EXPECT_EQ(s.window.ComboBoxPort->itemText(254), QStringLiteral("COM255"));
    s.window.ComboBoxPort->setCurrentIndex(2);
    s.show();
    EXPECT_EQ(s.examined, TFormSystemInfo::portCount) << "showing examines nothing again";
    EXPECT_EQ(s.window.LabelVersion->text().toStdString(),
              "Version " + getVersionText() + " (Issue: " + getIssueText() + ")");
    EXPECT_EQ(s.window.LabelBuildTimestamp->text().toStdString(), getBuildDateText());
    EXPECT_TRUE(s.window.LabelOSVersion->text().contains(QStringLiteral(" version ")));
    EXPECT_TRUE(s.window.LabelTimer->text().startsWith(QStringLiteral("Nominal timer resolution: ")));
    EXPECT_TRUE(s.window.LabelTimer->text().endsWith(QStringLiteral(" Hz")));
    EXPECT_EQ(s.window.ComboBoxPort->currentIndex(), 0);
    EXPECT_EQ(s.window.LabelCom->text(), QStringLiteral("/dev/ttyS0"));

    // Entering the ports tab gives the list the focus; Esc closes.
    s.window.PageControl->setCurrentIndex(1);
    EXPECT_TRUE(s.window.ComboBoxPort->hasFocus());
    QTest::keyClick(s.window.ComboBoxPort, Qt::Key_Escape);
    EXPECT_FALSE(s.window.isVisible());
}

// The grid had three value columns, so a port that takes every settable rate lost its last one.
TEST(SystemInformation, TheGridTakesAsManyColumnsAsTheLongestList)
{
    SystemWindow s;
    s.show();
    s.window.PageControl->setCurrentIndex(1);
    ASSERT_TRUE(s.window.StringGridComms->isVisible());
    ASSERT_EQ(s.cells().rowCount(), 12);
    ASSERT_EQ(s.cells().columnCount(), 5);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(s.cells().cell(0, c), QStringLiteral("Value"));
    EXPECT_EQ(s.cells().cell(0, 0), QStringLiteral("Property"));
    EXPECT_EQ(s.window.StringGridComms->columnWidth(0), 144);
    EXPECT_EQ(s.window.StringGridComms->columnWidth(4), 350);
    EXPECT_EQ(s.cells().cell(6, 0), QStringLiteral("Settable Baud Rates"));
    EXPECT_EQ(s.cells().cell(6, 4), QStringLiteral("128Kbps, programmable"));
    EXPECT_EQ(s.cells().cell(4, 3), QStringLiteral("Special 16 bit mode, Special character support"));
    EXPECT_EQ(s.cells().cell(3, 1), QStringLiteral("115.2Kbps"));
    EXPECT_EQ(s.cells().cell(1, 1), QStringLiteral("none"));
    EXPECT_EQ(s.cells().cell(10, 1), QStringLiteral("4096"));
}

TEST(SystemInformation, PortsAreChosenFromTheListAndLeaveNothingBehind)
{
    SystemWindow s;
    s.show();
    s.window.PageControl->setCurrentIndex(1);
    QTest::keyClick(s.window.ComboBoxPort, Qt::Key_Down);
    EXPECT_EQ(s.window.ComboBoxPort->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(s.window.LabelCom->text(), QStringLiteral("INACCESSIBLE"));
    EXPECT_FALSE(s.window.StringGridComms->isVisible());

    QTest::keyClick(s.window.ComboBoxPort, Qt::Key_Down);
    EXPECT_EQ(s.window.LabelCom->text(), QStringLiteral("/dev/ttyS2"));
    EXPECT_TRUE(s.window.StringGridComms->isVisible());
    EXPECT_EQ(s.cells().columnCount(), 4) << "three value columns at least";
    EXPECT_EQ(s.cells().cell(3, 1), QStringLiteral("unrecognised"));
    EXPECT_EQ(s.cells().cell(4, 1), QStringLiteral("RTS/CTS"));
    EXPECT_EQ(s.cells().cell(6, 1), QStringLiteral("9600bps"));
    EXPECT_EQ(s.cells().cell(10, 1), QStringLiteral("Unavailable"));
    for (int row = 1; row < 12; ++row)
        for (int column = 2; column < 4; ++column)
            EXPECT_TRUE(s.cells().cell(row, column).isEmpty()) << row << "," << column;
}
