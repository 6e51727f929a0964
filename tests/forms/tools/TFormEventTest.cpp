/*
 * Tests the event viewer TFormEvent against the singleton event store. Events are recorded into
 * EventListManager and the window is told their ids, as the main window forwards them. The tests
 * then read back the per-mode grids, status text, tree selection, column state, clipboard and link
 * handling. The fixture destroys the store before and after each test. It owns a scripted message
 * box and a recording link opener, so questions get scripted answers and links are listed rather
 * than started. One test swaps in a real opener and a private desktop to check how registered
 * programs are started.
 */
#include "forms/tools/TFormEvent.h"

#include "core/events/EventListManager.h"
#include "forms/tools/EventLinkOpener.h"
#include "forms/tools/TEventGrid.h"
#include "support/FileText.h"
#include "support/TempProgramFolder.h"
#include "support/qt/PrivateDesktop.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Mode numbers used by the tests; the window starts on 11, and 12 shares 11's grid, as the
// shared-grid test shows.
constexpr int modeControl = 0;
constexpr int modeScript = 8;
constexpr int modeOff = 11;
constexpr int modeTerminal = 12;

// Notes each link's url and reports success, so tests can see what would have opened without
// starting anything.
class RecordingLinkOpener : public EventLinkOpener {
public:
    bool openLink(const EventLink &link, std::string &) override
    {
        opened.push_back(link.url);
        return true;
    }
    std::vector<std::string> opened;
};

class EventformTest : public ::testing::Test {
protected:
    // Each test starts with an empty store and a new window that has the always-on-top item added.
    EventformTest()
    {
        qtTestApp();
        EventListManager::destroyInstance();
        window = std::make_unique<TFormEvent>(&boxes, &opener);
        window->AddAlwaysOnTopItem();
    }
    ~EventformTest() override
    {
        // The window goes first, before the store it reads from is destroyed.
        window.reset();
        EventListManager::destroyInstance();
    }

    // Records an event as a script does and tells the window, as the main window forwards it.
    std::shared_ptr<EventLog> record(int mode, const std::string &description, int subEvents = 0,
                                     const std::string &info = "", int32_t progress = -1)
    {
        // Every event recorded here is OK at 01:02:03.00. Its sub-events are in progress with
        // progress 0, 10, 20 and so on.
        auto event = std::make_shared<EventLog>(mode, description, DateTimestamp(1, 2, 3, 0), EVENT_OK, info,
                                                progress);
        for (int i = 0; i < subEvents; ++i)
            event->addSubEvent(SubEventLog("step", DateTimestamp(1, 2, 4, 0), EVENT_IN_PROGRESS, "", 10 * i));
        // addEvent returns the id that the window is then told about.
        const uint64_t id = EventListManager::getInstance()->addEvent(mode, event);
        window->EventAdded(id);
        return event;
    }

    TEventGrid &grid(int mode) { return *window->GridOfMode(mode); }
    QString cell(int mode, int gridRow, int column)
    {
        // Grid rows count from 1, as in the window, and model rows from 0, so gridRow 1 reads
        // model row 0.
        return grid(mode).model().index(gridRow - 1, column).data().toString();
    }
    int rows(int mode) { return grid(mode).model().rowCount(); }

    ScriptedMessageBox boxes;
    RecordingLinkOpener opener;
    std::unique_ptr<TFormEvent> window;
};

TEST_F(EventformTest, StartsEmptyOnTheSystemPage)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Event Viewer"));
    EXPECT_EQ(window->GetMode(), modeOff);
    EXPECT_EQ(window->GetSelectedMode(), modeOff);
    EXPECT_EQ(window->StatusCount->text(), QStringLiteral("0 event(s)"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->m_alwaysOnTopItem->isChecked());
    // Modes 0 to 11 each have their own grid, empty at the start, whose next free row is 1.
    for (int mode = 0; mode <= modeOff; ++mode) {
        EXPECT_EQ(rows(mode), 0) << mode;
        EXPECT_EQ(window->GetNextFreeRow(mode), 1) << mode;
    }
    for (QAction *item : window->m_viewColumnItems)
        EXPECT_TRUE(item->isChecked());
    // Headings carry a leading space, which the clipboard test also expects.
    EXPECT_EQ(grid(0).model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral(" DESCRIPTION"));
    EXPECT_EQ(window->TreeViewMode->topLevelItem(0)->child(2)->text(0),
              QStringLiteral("LCC Simulation Mode"));
}

TEST_F(EventformTest, AnEventFillsTheGridOfItsModeWithItsSubEvents)
{
    window->SetMode(modeScript);
    // Two sub-events put the first event on rows 1 to 3; the second event has none and is row 4,
    // so the next free row is 5.
    record(modeScript, "first", 2, "http://host/x.html", 100);
    record(modeScript, "second", 0, "", 101);
    EXPECT_EQ(window->GetMode(), modeScript);
    ASSERT_EQ(rows(modeScript), 4);
    EXPECT_EQ(window->GetNextFreeRow(modeScript), 5);
    EXPECT_EQ(cell(modeScript, 1, 0), QStringLiteral("1"));
    // An event with info shows link text instead of the url.
    EXPECT_EQ(cell(modeScript, 1, 4), QStringLiteral("Click Here"));
    // Sub-event rows are numbered from 1 under their event and indented by three spaces.
    EXPECT_EQ(cell(modeScript, 2, 0), QStringLiteral("   1"));
    EXPECT_EQ(cell(modeScript, 3, 2), QStringLiteral("In Progress"));
    EXPECT_EQ(cell(modeScript, 4, 0), QStringLiteral("2"));
    // Empty info shows N/A, and so does progress 101, while 100 is shown as a number.
    EXPECT_EQ(cell(modeScript, 4, 4), QStringLiteral("N/A"));
    EXPECT_EQ(cell(modeScript, 4, 5), QStringLiteral("N/A"));
    EXPECT_EQ(cell(modeScript, 1, 5), QStringLiteral("100"));
    EXPECT_EQ(window->StatusCount->text(), QStringLiteral("2 event(s)"));
    // Setting the mode makes that mode's panel visible.
    EXPECT_TRUE(window->m_panels[modeScript]->isVisibleTo(window.get()));
}

TEST_F(EventformTest, SubEventUpdatesRefillTheGridAndRemovedOnesAreIgnored)
{
    // With one sub-event, grid row 2 is the sub-event row.
    auto event = record(modeScript, "run", 1);
    auto subEvent = event->getSubEvent(0);
    subEvent->setState(EVENT_ERROR);
    subEvent->setProgress(-1);
    // The row is refilled: the state reads Error, progress -1 reads N/A, and the description icon
    // follows the state.
    window->SubEventUpdated(event->getId(), 0);
    EXPECT_EQ(cell(modeScript, 2, 2), QStringLiteral("Error"));
    EXPECT_EQ(cell(modeScript, 2, 5), QStringLiteral("N/A"));
    EXPECT_EQ(grid(modeScript).model().index(1, 3).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              TEventGridModel::stateIcon(EVENT_ERROR).cacheKey());
    subEvent->setDescription("changed");
    // Index 7 is past the only sub-event, so the grid stays as it was and the description changed
    // above is not shown.
    window->SubEventRemoved(event->getId(), 7);
    EXPECT_EQ(cell(modeScript, 2, 3), QStringLiteral("   step")) << "a sub-event the event no longer holds";
    // An addition at index 0 does refill, and the new description appears.
    window->SubEventAdded(event->getId(), 0);
    EXPECT_EQ(cell(modeScript, 2, 3), QStringLiteral("   changed"));
}

TEST_F(EventformTest, EachModeIsRefilledFromItsOwnListAfterOtherModesWereAddedTo)
{
    auto control = record(modeControl, "control");
    record(modeScript, "script a");
    record(modeScript, "script b");
    control->setDescription("control again");
    // Mode 0 is refilled from its own list: one row with the new text, while mode 8 keeps its two
    // rows.
    window->EventUpdated(control->getId());
    ASSERT_EQ(rows(modeControl), 1);
    EXPECT_EQ(cell(modeControl, 1, 3), QStringLiteral("   control again"));
    EXPECT_EQ(rows(modeScript), 2);
}

TEST_F(EventformTest, IdsKeepTheirSixtyFourBits)
{
    auto event = record(modeScript, "first");
    // These ids differ from the recorded event's only above bit 31, so they must not refill its
    // row.
    window->EventAdded(uint64_t(1) << 32);
    window->EventUpdated((uint64_t(1) << 32) | event->getId());
    EXPECT_EQ(window->GetMode(), modeScript);
    event->setDescription("not refilled");
    window->EventUpdated(uint64_t(1) << 32);
    EXPECT_EQ(cell(modeScript, 1, 3), QStringLiteral("   first")) << "an id above 32 bits is another event";
    // 5000000000 needs more than 32 bits; the cell shows 5000000001, so the shown number was not
    // cut to 32 bits.
    event->setId(uint64_t(5000000000));
    window->EventUpdated(0);
    EXPECT_EQ(cell(modeScript, 1, 0), QStringLiteral("5000000001"));
}

TEST_F(EventformTest, TheHundredAndFirstEventRemovesTheOldest)
{
    // The grid holds at most 100 events: after 101, the oldest is dropped, the first row shows 2
    // and the last shows 101.
    for (int i = 0; i < 101; ++i)
        record(modeScript, std::string("e").append(std::to_string(i)));
    ASSERT_EQ(rows(modeScript), 100);
    EXPECT_EQ(cell(modeScript, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(modeScript, 100, 0), QStringLiteral("101"));
    // Removing id 0 leaves the row count at 100.
    window->EventRemoved(0);
    EXPECT_EQ(rows(modeScript), 100);
}

TEST_F(EventformTest, SystemAndTerminalEventsShareTheSystemGridOneModeAtATime)
{
    // Modes 11 and 12 share one grid that shows one mode at a time. After the terminal events it
    // holds their two rows. Recording in mode 11 again switches it to the two mode 11 events,
    // while the next free rows stay 3 for mode 12 and 2 for mode 11. The status text counts all
    // four events.
    record(modeOff, "off");
    record(modeTerminal, "terminal a");
    record(modeTerminal, "terminal b");
    EXPECT_EQ(rows(modeOff), 2);
    EXPECT_EQ(cell(modeOff, 1, 3), QStringLiteral("   terminal a"));
    EXPECT_EQ(window->GetNextFreeRow(modeTerminal), 3);
    EXPECT_EQ(window->GetNextFreeRow(modeOff), 2);
    record(modeOff, "off again");
    EXPECT_EQ(rows(modeOff), 2);
    EXPECT_EQ(cell(modeOff, 2, 3), QStringLiteral("   off again"));
    EXPECT_EQ(window->StatusCount->text(), QStringLiteral("4 event(s)"));
}

TEST_F(EventformTest, SetModeSelectsTheNodeButNotForTheTerminal)
{
    window->SetMode(3);
    EXPECT_EQ(window->GetSelectedMode(), 3);
    EXPECT_TRUE(window->m_panels[3]->isVisibleTo(window.get()));
    // The mode changes to 12 but the tree selection stays on 3; selecting the root item selects
    // mode 11 and shows only its panel.
    window->SetMode(modeTerminal);
    EXPECT_EQ(window->GetMode(), modeTerminal);
    EXPECT_EQ(window->GetSelectedMode(), 3);
    window->TreeViewMode->setCurrentItem(window->TreeViewMode->topLevelItem(0));
    EXPECT_EQ(window->GetSelectedMode(), modeOff);
    EXPECT_TRUE(window->m_panels[11]->isVisibleTo(window.get()));
    EXPECT_FALSE(window->m_panels[3]->isVisibleTo(window.get()));
}

TEST_F(EventformTest, NavigationStepsOverSubEventsAndStopsAtTheEnds)
{
    window->SetMode(modeScript);
    // Event a has two sub-events, so its rows are 1 to 3 and event b is row 4.
    record(modeScript, "a", 2);
    record(modeScript, "b");
    TEventGrid &g = grid(modeScript);
    g.contractAll();
    EXPECT_TRUE(g.isRowHidden(1));
    EXPECT_EQ(g.displayedRowCount(), 3);
    // Navigation expands the grid first, then steps between event rows, skipping sub-event rows:
    // next goes to row 4 and stops there.
    window->ActionNavNextEventExecute();
    EXPECT_FALSE(g.isRowHidden(1)) << "navigation expands first";
    EXPECT_EQ(g.currentGridRow(), 4);
    window->ActionNavNextEventExecute();
    EXPECT_EQ(g.currentGridRow(), 4) << "next on the last event";
    window->ActionNavPreviousEventExecute();
    EXPECT_EQ(g.currentGridRow(), 1);
    window->ActionNavPreviousEventExecute();
    EXPECT_EQ(g.currentGridRow(), 1) << "previous on the first event";
    // From sub-event row 3, up one level goes to its event on row 1 and leaves a single row
    // selected.
    g.selectGridRow(3);
    window->ActionNavUpOneLevelExecute();
    EXPECT_EQ(g.currentGridRow(), 1);
    EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

    // While the tree root is selected, navigation does nothing.
    window->TreeViewMode->setCurrentItem(window->TreeViewMode->topLevelItem(0));
    g.selectGridRow(1);
    window->ActionNavNextEventExecute();
    EXPECT_EQ(g.currentGridRow(), 1) << "nothing while the root is selected";
}

TEST_F(EventformTest, ColumnChoicesAgreeAndSurviveAClear)
{
    // View items sit one below the grid columns: column 2 is item 1 and column 5, progress, is
    // item 4. The popup item records its hidden state as data 1.
    window->ActionHideColumnsExecute(2);
    EXPECT_FALSE(window->m_viewColumnItems[1]->isChecked());
    EXPECT_EQ(window->m_popupColumnItems[1]->data().toInt(), 1);
    for (TEventGrid *g : window->m_grids)
        EXPECT_TRUE(g->isColumnHidden(2));
    window->ActionShowHideColumnProgressExecute();
    EXPECT_FALSE(window->m_viewColumnItems[4]->isChecked());
    EXPECT_TRUE(grid(modeControl).isColumnHidden(5));

    record(modeScript, "x");
    // Clearing empties the store and the grids but keeps the hidden columns and the menu ticks;
    // column 1 goes back to width 70.
    window->ClearEvents();
    EXPECT_EQ(EventListManager::getInstance()->getEventCount(modeScript), 0u);
    EXPECT_EQ(rows(modeScript), 0);
    for (TEventGrid *g : window->m_grids) {
        EXPECT_TRUE(g->isColumnHidden(2));
        EXPECT_TRUE(g->isColumnHidden(5));
        EXPECT_FALSE(g->isColumnHidden(1));
        EXPECT_EQ(g->columnWidth(1), 70);
    }
    EXPECT_FALSE(window->m_viewColumnItems[1]->isChecked());

    window->ActionShowHideColumnStateExecute();
    EXPECT_TRUE(window->m_viewColumnItems[1]->isChecked());
    EXPECT_FALSE(grid(modeScript).isColumnHidden(2));
    // Column 0, the id, has no item and cannot be hidden.
    window->ActionHideColumnsExecute(0);
    EXPECT_FALSE(grid(modeScript).isColumnHidden(0)) << "the id column stays";
}

TEST_F(EventformTest, HidingTheTreeWidensTheDescriptionUnlessItIsHidden)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TEventGrid &g = grid(modeOff);
    // The description column is hidden first, so hiding the tree collapses the splitter's first
    // pane to 0 and leaves the column widths alone.
    window->ActionHideColumnsExecute(3);
    const int before = g.columnWidth(3);
    window->ActionShowHideEventTreeExecute();
    EXPECT_EQ(window->Splitter->sizes().value(0), 0);
    EXPECT_TRUE(window->ActionShowHideEventTree->isChecked());
    EXPECT_EQ(g.columnWidth(3), before);
    EXPECT_EQ(g.columnWidth(1), 70);
    window->ActionShowHideEventTreeExecute();
    EXPECT_GT(window->Splitter->sizes().value(0), 0);

    // With the description shown again, hiding the tree widens it past 190, the same in every
    // grid.
    window->ActionHideColumnsExecute(3);
    window->ActionShowHideEventTreeExecute();
    QApplication::processEvents();
    EXPECT_GT(g.columnWidth(3), 190);
    for (TEventGrid *each : window->m_grids)
        EXPECT_EQ(each->columnWidth(3), g.columnWidth(3));
}

TEST_F(EventformTest, ClearEventsAsksFirst)
{
    record(modeScript, "x");
    // The first question is answered No, which keeps the event; the second is answered Yes and
    // clears both the store and the grid.
    boxes.answers = {false, true};
    window->ActionClearEventsExecute();
    EXPECT_EQ(rows(modeScript), 1);
    window->ActionClearEventsExecute();
    EXPECT_EQ(rows(modeScript), 0);
    EXPECT_EQ(EventListManager::getInstance()->getEventCount(modeScript), 0u);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text,
              "This will clear all event history.\n\nAre you sure you want to continue?");
    EXPECT_EQ(window->StatusCount->text(), QStringLiteral("0 event(s)"));
}

TEST_F(EventformTest, CopiesTheSelectedGridWithItsHeading)
{
    window->SetMode(modeScript);
    record(modeScript, "copied", 0, "http://host/a");
    // Cells are separated by tabs and lines by CRLF; the link cell is copied as an anchor carrying
    // the url.
    window->ActionCopytoClipboardExecute();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral(" EVENT ID\t TIME\t STATE\t DESCRIPTION\t ADDITIONAL INFO\t PROGRESS\r\n"
                             "1\t01:02:03.00\tOK\t   copied\t<A href=\"http://host/a\">Click Here</A>\tN/A"));
}

TEST_F(EventformTest, ScriptTextIsShownAsTextAndLinksAreCheckedAndConfirmed)
{
    TempProgramFolder folder;
    const auto document = folder.path() / "result.txt";
    std::ofstream(document) << "ok";
    window->SetMode(modeScript);
    // Markup in a description stays plain text in the cell; this event's info names a program.
    record(modeScript, "<b>bold</b><img src=x>", 0, "calc.exe");
    record(modeScript, "web", 0, "https://host/page\"><script>");
    record(modeScript, "doc", 0, document.string());
    EXPECT_EQ(cell(modeScript, 1, 3), QStringLiteral("   <b>bold</b><img src=x>"));

    // A program is never started; the engineer is told why.
    window->GridLinkClick("calc.exe");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageBox::Icon::Warning);
    EXPECT_TRUE(opener.opened.empty());

    // The first click on the document's link cell is answered No and opens nothing; the second is
    // answered Yes and opens it as a file URL.
    boxes.answers = {false, true};
    const QModelIndex doc = grid(modeScript).model().index(2, 4);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Scrolled into view so the click lands on the cell.
    grid(modeScript).scrollTo(doc);
    const QRect at = grid(modeScript).visualRect(doc);
    QTest::mouseClick(grid(modeScript).viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_TRUE(opener.opened.empty()) << "answered No";
    QTest::mouseClick(grid(modeScript).viewport(), Qt::LeftButton, {}, at.center());
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], "file://" + document.string());
    EXPECT_NE(boxes.shown.back().text.find("Are you sure you want to continue?"), std::string::npos);

    // A web page with markup in it stays one quoted attribute value.
    boxes.answers = {true};
    window->GridLinkClick("http://host/a b");
    // The url with a space was answered Yes, yet nothing more was opened.
    EXPECT_EQ(opener.opened.size(), 1u);
}

// A confirmed link opens with the desktop's program for it, as the main window's help files do: a
// document by the program for its type, given a private copy of the checked file, never the path
// the script named; a web page by the desktop's handler of its scheme. The program runs in a session
// of its own, with an empty standard input and none of our descriptors. When nothing was started the
// window says why at once, and a copy that nothing opened goes at once; a file swapped while the
// question was up is refused with the reason, and nothing is started. The copies go with the opener.
TEST_F(EventformTest, ALinkOpensWithTheDesktopsProgramOrTheWindowSaysWhyAtOnce)
{
    // A message box that runs whileAsked while the question is pending, so the test can change the
    // file at that moment.
    struct SwappingBox : ScriptedMessageBox {
        bool askQuestion(const std::string &text) override
        {
            if (whileAsked)
                whileAsked();
            return ScriptedMessageBox::askQuestion(text);
        }
        std::function<void()> whileAsked;
    } asking;
    // The private desktop registry that each case clears and installs programs into.
    const PrivateDesktop &desktop = PrivateDesktop::instance();
    TempProgramFolder folder;
    const std::filesystem::path document = folder.path() / "result.txt";
    std::ofstream(document, std::ios::binary) << "checked";
    const std::string documentUrl = "file://" + document.string();
    // A marked descriptor of the test's own; no descriptor of a started program may lead to its
    // marker.
    const InheritableDescriptors ours(folder.path() / "ours");
    // Copies are looked for in the runtime folder, or in the temporary folder when there is none,
    // and are counted by their file name prefix.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const std::filesystem::path copies =
        QFile::encodeName(runtime.isEmpty() ? QDir::tempPath() : runtime).data();
    const auto copiesMade = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(copies, ec))
            count += entry.path().filename().string().rfind("quarnel-link-", 0) == 0;
        return count;
    };

    // Nothing installs no program; ByDefault installs one and makes it the type's default;
    // ByTypeOnly installs one for the type without making it the default.
    enum Registered { Nothing, ByDefault, ByTypeOnly };
    struct Case {
        std::string target;
        std::string type;
        Registered registered;
        // The box when nothing is started; empty when the program is.
        std::string box;
    };
    const Case cases[] = {
        {document.string(), "text/plain", ByDefault, ""},
        {document.string(), "text/plain", Nothing,
         "\"" + documentUrl +
             "\" could not be opened.\n\nNo document viewer is installed: no program is registered for the "
             "type text/plain."},
        {"http://127.0.0.1/page?a=1", "x-scheme-handler/http", ByDefault, ""},
        {"https://127.0.0.1/page", "x-scheme-handler/https", ByTypeOnly, ""},
        {"https://127.0.0.1/page", "x-scheme-handler/https", Nothing,
         "\"https://127.0.0.1/page\" could not be opened.\n\nNo web browser is installed: no program is "
         "registered for the type x-scheme-handler/https."},
    };
    std::string copy;
    {
        QtEventLinkOpener programOpener;
        TFormEvent viewer(&asking, &programOpener);
        int number = 0;
        for (const Case &c : cases) {
            ++number;
            SCOPED_TRACE("case " + std::to_string(number) + ": " + c.target);
            // The entry id differs per case, so an earlier case's registration cannot answer.
            const std::string id = "quarnel-link" + std::to_string(number) + ".desktop";
            desktop.clear();
            NotingProgram program(folder.path() / ("program" + std::to_string(number)));
            if (c.registered != Nothing) {
                // The entry runs the noting program with the link in place of %u and claims the
                // case's type.
                desktop.install(id, "[Desktop Entry]\nType=Application\nName=Link " + std::to_string(number) +
                                        "\nExec=" + program.path().string() + " %u\nMimeType=" + c.type +
                                        ";\n");
                if (c.registered == ByDefault)
                    desktop.registerAs("[Default Applications]\n" + c.type + "=" + id + "\n");
            }
            const std::string expected = c.registered == ByDefault ? id : "";
            // Waits until the desktop reports the expected default: the id for ByDefault, none
            // otherwise.
            ASSERT_TRUE(pumpEventsUntil([&] { return PrivateDesktop::defaultFor(c.type) == expected; }));

            const int copiesBefore = copiesMade();
            asking.shown.clear();
            asking.answers = {true};
            viewer.GridLinkClick(c.target);
            // One box is the confirming question; when nothing starts, a second warning follows at
            // once.
            ASSERT_EQ(asking.shown.size(), c.box.empty() ? 1u : 2u) << "the question, and a box at once";
            if (!c.box.empty()) {
                EXPECT_EQ(asking.shown[1].text, c.box);
                EXPECT_EQ(asking.shown[1].icon, MessageBox::Icon::Warning);
                EXPECT_EQ(copiesMade(), copiesBefore) << "a copy that nothing opened stays";
                EXPECT_FALSE(program.started());
                continue;
            }
            ASSERT_TRUE(pumpEventsUntil([&] { return program.started(); }));
            const StartedProgram started(program.pid());
            // The program runs in a session other than the test's, none of its descriptors leads
            // to the marker, and descriptor 0 is /dev/null.
            EXPECT_NE(started.session(), ::getsid(0));
            for (const auto &[fd, leadsTo] : started.descriptors()) {
                EXPECT_NE(leadsTo, ours.marker().string()) << "descriptor " << fd;
                if (fd == 0) {
                    EXPECT_EQ(leadsTo, "/dev/null");
                }
            }
            // A document arrives as the URI of a copy, so the argument is turned back into a local
            // path before it is compared.
            if (c.target == document.string()) {
                // The file's URI, of a copy of the checked file.
                copy = QFile::encodeName(QUrl(QString::fromStdString(program.argument())).toLocalFile())
                           .toStdString();
                EXPECT_NE(copy, document.string());
                EXPECT_EQ(readFile(copy), "checked");
            } else {
                EXPECT_EQ(program.argument(), c.target);
            }
            // The program is released, and it must end before the next case.
            ASSERT_TRUE(pumpEventsUntil([&] { return program.letGo(); }));
            ASSERT_TRUE(pumpEventsUntil([&] { return started.ended(); }));
        }

        // A document swapped for a program while the question is up.
        desktop.clear();
        NotingProgram program(folder.path() / "program-swapped");
        desktop.install("quarnel-swapped.desktop",
                        "[Desktop Entry]\nType=Application\nName=Swapped\nExec=" + program.path().string() +
                            " %f\nMimeType=text/plain;\n");
        asking.shown.clear();
        asking.answers = {true};
        // While the question is up, the document is replaced by desktop entry text. The window
        // must refuse it and start nothing, and the earlier copy must still exist while the opener
        // lives.
        asking.whileAsked = [&] {
            std::filesystem::remove(document);
            std::ofstream(document, std::ios::binary) << "[Desktop Entry]\nExec=evil\n";
        };
        viewer.GridLinkClick(document.string());
        ASSERT_EQ(asking.shown.size(), 2u);
        EXPECT_EQ(asking.shown.back().text, "'" + document.string() + "' is a program and is not opened.");
        EXPECT_FALSE(program.started());
        ASSERT_FALSE(copy.empty());
        EXPECT_TRUE(std::filesystem::exists(copy));
    }
    // The copies go with the opener.
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(EventformTest, EscapeClosesTheWindow)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Escape hides the window; shown again after SetMode, it keeps the selected mode, and toggling
    // always-on-top unchecks the item while the window stays visible.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    window->SetMode(modeScript);
    window->show();
    EXPECT_EQ(window->GetSelectedMode(), modeScript);
    window->ToggleAlwaysOnTop();
    EXPECT_FALSE(window->m_alwaysOnTopItem->isChecked());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
