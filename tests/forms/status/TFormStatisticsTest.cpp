/*
 * GoogleTest cases for the statistics window, TFormStatistics, driven through its own handlers and
 * read back through its grids, labels and tabs. Each fixture starts the Qt test application and
 * clears the statistics singletons. It then loads a configuration file copied into a temporary
 * folder, builds a window that answers its questions through a scripted message box, adds the
 * always-on-top item and sets mode off. The singletons are cleared again after the window is
 * destroyed, so counts raised in one test never reach the next. The last test builds the whole
 * main window instead, to check the F8 action and how the window follows mode changes.
 */
#include "support/LinkSite.h"
#include "support/TempProgramFolder.h"
#include "support/qt/Gallery.h"
#include "support/qt/MainWindowFixture.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "devices/StaticEMI.h"
#include "forms/status/TFormStatistics.h"
#include "modes/ModeTable.h"
#include "statistics/CommsStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/HDLCStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/TPRStatistics.h"
#include "widgets/IntegerField.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using State = StatisticsWindowState;

// Drops the link site's singletons and the HDLC, transponder, EMI, MS3 and EMI94xx statistics
// instances. The next getInstance call then works on counts no earlier test has touched.
void destroyStatistics()
{
    linksite::destroySingletons();
    HDLCStatistics::destroyInstance();
    TPRStatistics::destroyInstance();
    EMIStatistics::destroyInstance();
    MS3Statistics::destroyInstance();
    EMI94xxStatistics::destroyInstance();
}

class StatsformTest : public testing::Test {
protected:
    // The order matters. Widgets need the Qt application first. The statistics are cleared before
    // the window is created, so it starts from empty counts. The configuration is loaded before
    // the window exists.
    StatsformTest()
    {
        qtTestApp();
        destroyStatistics();
        folder.install(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv", "quarnel.csv");
        ConfigurationManager::getInstance()->load((folder.path() / "quarnel.csv").string());
        // The window keeps a pointer to boxes, which is declared before window and so outlives it.
        window = std::make_unique<TFormStatistics>(&boxes);
        window->AddAlwaysOnTopItem();
        window->SetMode(modeOff);
    }
    // The window goes first, so it is never left holding statistics instances that
    // destroyStatistics has already dropped.
    ~StatsformTest() override
    {
        window.reset();
        destroyStatistics();
    }

    // Reads the displayed text straight from the model of the page's grid; page is one of the
    // State page constants used as an index into m_grids.
    QString cell(int page, int row, int column) { return window->m_grids[page]->cells().cell(row, column); }
    int rows(int page) { return window->m_grids[page]->cells().rowCount(); }

    TempProgramFolder folder;
    ScriptedMessageBox boxes;
    std::unique_ptr<TFormStatistics> window;
    // Devices registered with the site's transponder, kept until the site is gone.
    std::vector<std::unique_ptr<StaticSign>> signs;
};

// State straight after construction in mode off: the EMI94xx page is current, the transponder tab
// is hidden, and address 1 shows as " 01H". The two comms tabs differ only by a trailing space.
TEST_F(StatsformTest, OpensOnTheEmi94xxPageOfTheSerialSet)
{
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageEmi94xx);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("COMMS Statistics"));
    EXPECT_EQ(window->PageControlStats->tabText(State::pageComStats), QStringLiteral("Comms "));
    EXPECT_EQ(window->PageControlStats->tabText(State::pageHdlcDriver), QStringLiteral("Comms"));
    EXPECT_FALSE(window->PageControlStats->isTabVisible(State::pageTransponder));
    EXPECT_EQ(window->size(), QSize(530, 640));
    EXPECT_EQ(window->m_grids[State::pageMs3]->columnWidth(1), 150);
    EXPECT_EQ(window->StaticTextHexAddress->text(), QStringLiteral(" 01H"));
    EXPECT_EQ(window->StaticTextType->text(), QStringLiteral("UNDEFINED"));
    EXPECT_EQ(rows(State::pageHdlcFrameStats), 29);
    EXPECT_EQ(cell(State::pageComStats, 0, 1), QStringLiteral(" Address 001 (01H) "));
}

// LCC mode first selects the HDLC driver page. A timer refresh keeps the page the user picked, but
// SetAddress selects the HDLC driver page again. Address 5 then heads the transponder grid in
// decimal and hex, " Address 005 (05H) ".
TEST_F(StatsformTest, LccModeSelectsItsPagesAgainOnEveryRefresh)
{
    window->SetMode(modeLcc);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("LCC - Transponder Statistics"));
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageHdlcDriver);
    window->PageControlStats->setCurrentIndex(State::pageTransponder);
    window->StatTimerTimer();
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageTransponder);
    window->SetAddress(5);
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageHdlcDriver);
    EXPECT_EQ(cell(State::pageTransponder, 0, 1), QStringLiteral(" Address 005 (05H) "));
}

// The first reset has no scripted answer and leaves the count at 1. Once true is queued, the reset
// clears it, and row 2 (Packets Transmitted) shows " 0" in column 2, the Total column.
TEST_F(StatsformTest, ResetAsksFirstAndNoKeepsTheCounters)
{
    CommsStatistics::getInstance()->increment(1, CommsStatistics::PacketsTxed);
    window->ActionResetStatisticsExecute();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "This will reset all statistics values.\n\nAre you sure you want to continue?");
    EXPECT_EQ(CommsStatistics::getInstance()->getCount(0, CommsStatistics::PacketsTxed), 1u);
    boxes.answers = {true};
    window->ActionResetStatisticsExecute();
    EXPECT_EQ(CommsStatistics::getInstance()->getCount(0, CommsStatistics::PacketsTxed), 0u);
    EXPECT_EQ(cell(State::pageComStats, 2, 2), QStringLiteral(" 0"));
}

// A hidden window runs no refresh; shown, it shows the counts of the moment and refreshes every
// second until it is closed.
TEST_F(StatsformTest, RefreshesOnlyWhileShownAndShowsTheCountsWhenOpened)
{
    // Before show no timer runs, so the increment stays invisible and the cell still reads " 0".
    // Showing the window refreshes at once (" 1") and starts the timer, and closing stops it.
    EXPECT_FALSE(window->StatTimer.isActive());
    CommsStatistics::getInstance()->increment(1, CommsStatistics::PacketsTxed);
    EXPECT_EQ(cell(State::pageComStats, 2, 1), QStringLiteral(" 0"));
    window->show();
    EXPECT_TRUE(window->StatTimer.isActive());
    EXPECT_EQ(cell(State::pageComStats, 2, 1), QStringLiteral(" 1"));
    window->close();
    EXPECT_FALSE(window->StatTimer.isActive());
}

// The closed comms page has 13 rows, so the clipboard holds 13 lines: one line per row, cells
// joined by tabs. The header row's first cell is empty, so that line starts with a tab. Row 2
// shows the one packet in both the address column and the Total column.
TEST_F(StatsformTest, CopyGivesTheActivePageAsTabSeparatedLines)
{
    CommsStatistics::getInstance()->increment(1, CommsStatistics::PacketsTxed);
    window->StatTimerTimer();
    window->PageControlStats->setCurrentIndex(State::pageComStats);
    window->ActionCopytoClipboardExecute();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("\t Address 001 (01H) \t Total"));
    EXPECT_EQ(lines[2], QStringLiteral(" Packets Transmitted\t 1\t 1"));
}

// Stepping wraps both ways: 254 plus one gives 1, and Down from 1 gives 254 (" FEH"). A typed 0377
// (octal 255) is kept. A typed 0400 (octal 256, low byte 0) ends at address 1, and the field is
// rewritten to show 1.
TEST_F(StatsformTest, AddressStepsWrapAndTypedValuesTakeTheirLowByte)
{
    window->SetAddress(254);
    window->OvcSpinnerAddressClick(1);
    EXPECT_EQ(window->state().selection().address, 1);
    QTest::keyClick(window->iIntegerOutputOctAddress, Qt::Key_Down);
    EXPECT_EQ(window->state().selection().address, 254);
    EXPECT_EQ(window->StaticTextHexAddress->text(), QStringLiteral(" FEH"));
    window->iIntegerOutputOctAddressChangeUser(0377);
    EXPECT_EQ(window->state().selection().address, 255);
    window->iIntegerOutputOctAddressChangeUser(0400);
    EXPECT_EQ(window->state().selection().address, 1);
    EXPECT_EQ(window->iIntegerOutputOctAddress->value(), 1);
}

// Releasing Return on row 4, Successful Replies, opens its block. That adds attemptCount() rows
// and marks the label with "-". Releasing the same row again closes the block and the page is back
// to 13 rows.
TEST_F(StatsformTest, EnterAndClicksOpenTheCommsBlocks)
{
    StringGrid *grid = window->m_grids[State::pageComStats];
    grid->setCurrentIndex(grid->cells().index(4, 0));
    QTest::keyRelease(grid, Qt::Key_Return);
    EXPECT_EQ(rows(State::pageComStats), 13 + window->state().attemptCount());
    EXPECT_EQ(cell(State::pageComStats, 4, 0), QStringLiteral(" Successful Replies       -"));
    window->GridRowReleased(State::pageComStats, 4);
    EXPECT_EQ(rows(State::pageComStats), 13);
}

// The window is shown so that focus and visibility are real. Left from the EMI page lands on the
// message statistics page, skipping hidden pages, and Right goes back. With the comms page
// current, Left is not handled and returns false. Escape on a grid hides the window.
TEST_F(StatsformTest, KeysCloseAndTurnThePages)
{
    window->show();
    // From a grid the window turns to the next visible page either way, past the hidden ones.
    window->PageControlStats->setCurrentIndex(State::pageEmi);
    window->m_grids[State::pageEmi]->setFocus();
    EXPECT_TRUE(window->FormKeyDown(Qt::Key_Left));
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageMsgStats);
    window->m_grids[State::pageMsgStats]->setFocus();
    EXPECT_TRUE(window->FormKeyDown(Qt::Key_Right));
    EXPECT_EQ(window->PageControlStats->currentIndex(), State::pageEmi);
    window->PageControlStats->setCurrentIndex(State::pageComStats);
    EXPECT_FALSE(window->FormKeyDown(Qt::Key_Left));
    QTest::keyClick(window->m_grids[State::pageComStats], Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// The fixture's AddAlwaysOnTopItem starts the item checked. Each trigger flips both the check mark
// and the stays-on-top flag, so two triggers restore them.
TEST_F(StatsformTest, AlwaysOnTopChosenTwiceIsOnTopAgain)
{
    EXPECT_TRUE(window->m_alwaysOnTopItem->isChecked());
    window->m_alwaysOnTopItem->trigger();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window->m_alwaysOnTopItem->trigger();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->m_alwaysOnTopItem->isChecked());
}

// IP mode swaps the octal address field for the combo box. With no devices on the site the combo
// offers only UNDEFINED. The EMS page then reports the IP and port as not configured, with a zero
// count.
TEST_F(StatsformTest, IpAddressingWithoutDevicesOffersUndefined)
{
    window->SetMode(modeIp);
    window->SetIPAddress("UNDEFINED");
    EXPECT_TRUE(window->ComboBoxIPAddress->isVisibleTo(window.get()));
    EXPECT_FALSE(window->iIntegerOutputOctAddress->isVisibleTo(window.get()));
    ASSERT_EQ(window->ComboBoxIPAddress->count(), 1);
    EXPECT_EQ(window->ComboBoxIPAddress->itemText(0), QStringLiteral("UNDEFINED"));
    EXPECT_EQ(cell(State::pageEms, 0, 1), QStringLiteral("IP & Port NOT Configured"));
    EXPECT_EQ(cell(State::pageEms, 1, 1), QStringLiteral(" 0"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("IP Statistics"));
}

// Two StaticEMI devices are registered by name on the site's transponder and kept in signs.
// Picking the second name selects it in the combo, and its type, "EMI447", appears.
TEST_F(StatsformTest, IpSelectionPicksItsDeviceInTheList)
{
    std::shared_ptr<Transponder> tpr = linksite::transponder();
    for (const char *name : {"127.0.0.1:6000", "127.0.0.1:7000"}) {
        signs.push_back(std::make_unique<StaticEMI>(tpr.get(), "G", sfEMI, "EMI447", "S", name));
        tpr->addStaticSignByName(signs.back().get());
    }
    window->SetMode(modeIp);
    window->SetIPAddress("127.0.0.1:7000");
    ASSERT_EQ(window->ComboBoxIPAddress->count(), 2);
    EXPECT_EQ(window->ComboBoxIPAddress->currentText(), QStringLiteral("127.0.0.1:7000"));
    EXPECT_EQ(window->StaticTextType->text(), QStringLiteral("EMI447"));
    // A name no device bears selects the first item.
    window->SetIPAddress("127.0.0.1:9000");
    EXPECT_EQ(window->ComboBoxIPAddress->currentIndex(), 0);
    EXPECT_EQ(window->StaticTextType->text(), QStringLiteral("UNDEFINED"));
}

// A list that has fewer aspects to show (here: the IP totals after the serial ones) drops the rows
// it no longer fills rather than leaving their old counts standing below it.
TEST_F(StatsformTest, AListThatShrinksLeavesNoStaleRows)
{
    // Address 1 counts aspects 2, 3 and 4, while the IP device counts only aspect 4. Opening row 9
    // shows 13 rows for the serial address. Switching to the IP name leaves 11 rows, the one
    // aspect row, "   STOP", being row 10.
    EMI94xxStatistics *stats = EMI94xxStatistics::getInstance();
    stats->increment(1, EMI94xxStatistics::AspectTestFailures);
    stats->incrementByName("127.0.0.1:5000", EMI94xxStatistics::AspectTestFailures);
    for (int aspect : {2, 3, 4})
        stats->incrementAspect(1, aspect);
    stats->incrementAspectByName("127.0.0.1:5000", 4);
    window->GridRowReleased(State::pageEmi94xx, 9);
    EXPECT_EQ(rows(State::pageEmi94xx), 13);
    window->SetIPAddress("127.0.0.1:5000");
    EXPECT_EQ(rows(State::pageEmi94xx), 11);
    EXPECT_EQ(cell(State::pageEmi94xx, 10, 0), QStringLiteral("   STOP"));
}

// Every page with counts in it, lists and blocks open, for the gallery.
TEST_F(StatsformTest, GalleryOfEveryPage)
{
    // Raises every comms event and a few message, reply-attempt and failure-attempt counts for
    // address 1, plus one count in each other statistics set. The opened rows and blocks then have
    // content in the images.
    CommsStatistics *comms = CommsStatistics::getInstance();
    for (int event = 0; event < CommsStatistics::eventCount; ++event)
        comms->increment(1, event);
    comms->incrementMessage(1, 0x28);
    comms->incrementMessage(1, 0x23);
    comms->incrementReplyAttempt(1, 0);
    comms->incrementFailureAttempt(1, 2);
    EMIStatistics::getInstance()->increment(1, EMIStatistics::AspectTestFailures);
    EMIStatistics::getInstance()->incrementAspect(1, 3);
    MS3Statistics::getInstance()->increment(1, MSCounters::AspectTestFailures);
    MS3Statistics::getInstance()->incrementAspect(1, 0);
    EMI94xxStatistics::getInstance()->increment(1, EMI94xxStatistics::AspectTestFailures);
    EMI94xxStatistics::getInstance()->incrementAspect(1, 4);
    HDLCStatistics::getInstance()->increment(1, HDLCStatistics::FramesTransmitted);
    TPRStatistics::getInstance()->increment(1, TPRStatistics::MainsFailed);
    for (int row : {4, 8, 18})
        window->GridRowReleased(State::pageComStats, row);
    window->GridRowReleased(State::pageEmi, 10);
    window->GridRowReleased(State::pageMs3, 27);
    window->GridRowReleased(State::pageEmi94xx, 9);
    EXPECT_EQ(cell(State::pageEmi94xx, 10, 0), QStringLiteral("   STOP"));
    window->show();
    // processEvents lets the page switch lay out and paint before the capture. Names combine set
    // and page, e.g. "statistics-lcc-10".
    const auto shoot = [&](int page, const char *set) {
        window->PageControlStats->setCurrentIndex(page);
        QApplication::processEvents();
        const QString name = QStringLiteral("statistics-%1-%2").arg(QString::fromLatin1(set)).arg(page);
        EXPECT_TRUE(saveToGallery(*window, name));
    };
    for (int page : {0, 1, 4, 5, 6, 7, 8, 9})
        shoot(page, "serial");
    window->SetMode(modeLcc);
    for (int page : {2, 3, 10})
        shoot(page, "lcc");
    // The IP selection: the station list in the address's place, "IP & Port Address" on one line.
    window->SetMode(modeIp);
    window->SetIPAddress("127.0.0.1:4001");
    shoot(0, "ip");
    // The label is found by object name. It must not wrap and must be at least as wide as its size
    // hint, so its text stays on one line.
    auto *ipPort = window->findChild<QLabel *>(QStringLiteral("LabelIPPort"));
    ASSERT_NE(ipPort, nullptr);
    EXPECT_FALSE(ipPort->wordWrap());
    EXPECT_GE(ipPort->width(), ipPort->sizeHint().width());
}

// The main window makes the window, opens and closes it with F8, and tells it each mode it enters.
TEST(StatsformMainWindow, CommunicationStatisticsOpensAndClosesAndFollowsTheMode)
{
    // MainWindowFixture provides the main window with scripted link choices. FormCreate creates
    // FormStatistics, and the F8 action is found by its text.
    MainWindowFixture f;
    f.window->FormCreate();
    TFormStatistics *stats = f.window->FormStatistics;
    ASSERT_NE(stats, nullptr);
    QAction *f8 = nullptr;
    for (QAction *action : f.window->actions())
        if (action->text() == QStringLiteral("Communication Statistics"))
            f8 = action;
    ASSERT_NE(f8, nullptr);
    f8->trigger();
    EXPECT_TRUE(stats->isVisible());
    // Opening copies the main window's address into the statistics window.
    EXPECT_EQ(stats->state().selection().address, f.window->iIntegerOutputOctAddress->value());
    f8->trigger();
    EXPECT_FALSE(stats->isVisible());

    // The link chooser answers TprSign, so F2 enters TPR mode. The statistics window follows, and
    // the count raised for address 3 is cleared by the switch. F7 returns to mode off, and TPR is
    // kept as the previous mode. The reset action's enabled state matches the main window's resets
    // action.
    CommsStatistics::getInstance()->increment(3, CommsStatistics::PacketsTxed);
    f.links.answers = {LinkChooser::TprSign};
    f.window->m_actions[ControlMatrix::actF2]->trigger();
    ASSERT_EQ(f.window->mode(), modeTpr);
    EXPECT_EQ(stats->state().mode(), modeTpr);
    EXPECT_EQ(CommsStatistics::getInstance()->getCount(3, CommsStatistics::PacketsTxed), 0u);
    f.window->m_actions[ControlMatrix::actF7]->trigger();
    EXPECT_EQ(stats->state().mode(), modeOff);
    EXPECT_EQ(stats->state().previousMode(), modeTpr);
    EXPECT_EQ(stats->ActionResetStatistics->isEnabled(),
              f.window->m_actions[ControlMatrix::actResets]->isEnabled());
}

} // namespace
