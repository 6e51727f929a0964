/*
 * Tests the script viewer window on a real interpreter from ScriptHarness. ViewerFixture plays the
 * main window: it opens a script through the harness, replays each posted line-loaded message into
 * AddScriptLine, and sets m_scriptLoaded itself. The tests cover the page and node for every
 * script line, even across very long runs of empty lines; breakpoints set by call, button or
 * click; the error and message lists; the statistics grid over the DynamicStatistics singleton;
 * run and step questions through a scripted message box; saving; run controls; and the debug tab
 * bar. Each test builds its own fixture, so viewer, interpreter and statistics start fresh.
 */
#include "script/ScriptHarness.h"
#include "support/EmptyLinesScript.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "forms/script/TFormScript.h"
#include "statistics/DynamicStatistics.h"
#include "widgets/StringGrid.h"
#include "widgets/TextEditor.h"
#include "widgets/UniformRowView.h"

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The sample main script and its sub-script, as the test data folder holds them.
std::vector<std::string> readLines(const std::string &name)
{
    // The file is read in binary so that a CR before an LF reaches the loop below, where it is
    // removed, and every platform gets the same lines. If the file is missing, getline fails at
    // once and the result is empty.
    std::ifstream in(std::string(QUARNEL_SOURCE_DIR) + "/tests/forms/script/data/" + name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The viewer on a real interpreter in a temporary program folder; the main window's part (the
// line-loaded notifications into AddScriptLine) is played by the fixture.
struct ViewerFixture {
    // The comma expression calls qtTestApp before any other member is built, because members
    // initialise in declaration order and the viewer needs the application.
    bool app = (qtTestApp(), true);
    ScriptHarness harness{Parser::SerialScriptMode, false};
    ScriptedMessageBox boxes;
    // The viewer shows its questions through the scripted box, which the tests fill with answers
    // and read the shown texts back from.
    TFormScript viewer{boxes};

    ViewerFixture()
    {
        // This runs after the members are built and drops any statistics left by an earlier test.
        // The destructor does the same, so grid counts never carry over between tests.
        DynamicStatistics::destroyInstance();
        viewer.SetProcessor(harness.processor.get());
    }
    ~ViewerFixture() { DynamicStatistics::destroyInstance(); }

    // Opens a main script (with sub-scripts written beforehand) and feeds its lines to the viewer.
    bool open(const std::vector<std::string> &lines)
    {
        // The pages are cleared first so an earlier open leaves no page behind. The sink is
        // cleared so that only this open's line-loaded messages are replayed.
        viewer.ClearScripts();
        harness.sink->clear();
        const bool opened = harness.open(lines);
        // Each line-loaded message carries the script index in wParam and the line index in
        // lParam, in the order the interpreter posted them.
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_SCRIPT_LINE_LOADED)
                viewer.AddScriptLine(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        // The viewer's loaded flag follows the open's result, as the main window would set it.
        viewer.m_scriptLoaded = opened;
        return opened;
    }
    // Opens a main script of this text (its own line ends) and feeds its lines to the viewer.
    bool openText(const std::string &text)
    {
        viewer.ClearScripts();
        harness.sink->clear();
        // Unlike open, this goes straight to the processor with one written file, so no sub-script
        // is involved.
        const bool opened = harness.processor->openScript(harness.write("main.scr", {text}, ""));
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_SCRIPT_LINE_LOADED)
                viewer.AddScriptLine(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        viewer.m_scriptLoaded = opened;
        return opened;
    }
    bool openSample()
    {
        // The sample calls helper.tsr, so the helper must be on disk before the sample is opened
        // for it to get the second page.
        harness.write("helper.tsr", readLines("helper.tsr"));
        return open(readLines("sample.tsr"));
    }
    // A node reads as the one-based line number right-aligned to four places, then ": " and the
    // line's text.
    QString node(int script, int line) { return viewer.nodeText(script, line); }
    std::size_t posted(uint32_t message) { return harness.sink->count(message); }
};

TEST(Scriptform, TheSampleAndItsSubScriptGetAPageEachWithNumberedLines)
{
    ViewerFixture f;
    // On failure this prints the syntax errors, the sample's lines and the runtime errors, so a
    // broken sample can be told apart from a broken viewer.
    ASSERT_TRUE(f.openSample()) << ::testing::PrintToString(f.harness.syntaxErrors())
                                << ::testing::PrintToString(readLines("sample.tsr"))
                                << ::testing::PrintToString(f.harness.runtimeErrors());
    ASSERT_EQ(f.viewer.scriptPageCount(), 2);
    // Tab 0 is the editor, so script page i sits at tab i + 1: the main script at 1 and the helper
    // at 2.
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(1), QStringLiteral("main.scr"));
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(2), QStringLiteral("helper.tsr"));
    EXPECT_EQ(f.node(0, 0), QStringLiteral("   1: REM Sample main script for the viewer"));
    EXPECT_EQ(f.node(0, 9).left(6), QStringLiteral("  10: "));
    // Every source line gets a node, blank and comment lines included.
    EXPECT_EQ(f.viewer.nodeCount(0), static_cast<int>(readLines("sample.tsr").size()));
}

// A node as the viewer shows a line of the script: its number as the engineer counts lines, and
// its text.
QString shownLine(const EmptyLinesScript &script, int line)
{
    // %4d pads to four places only, so numbers of five or more digits come out unpadded. For
    // example, line index 9999 gives "10000: ".
    return QString::asprintf("%4d: ", line + 1) + QString::fromStdString(script.textOf(line));
}

// Runs of many empty lines (CR only, LF only, CR LF, and mixed) or lines of blanks between code
// lines: a node for every line, each numbered as the engineer counts lines and showing what the
// line holds; the code lines after the runs show their own numbers, their errors move the
// highlight to them, and a breakpoint is refused on a line without a statement.
TEST(Scriptform, RunsOfEmptyLinesGetANumberedNodeEachAndTheLinesAfterThemKeepTheirNumbers)
{
    // Each kind combines a line-end style with a fill for the empty lines, and each gets a fresh
    // fixture and script.
    for (const EmptyLinesScript::Kind &kind : EmptyLinesScript::allKinds) {
        SCOPED_TRACE(EmptyLinesScript::name(kind));
        ViewerFixture f;
        EmptyLinesScript script(kind);
        // The expected positions are read back through lineOf, not counted here, so they hold
        // whatever count of lines each kind produces.
        script.code("@A := 1")
            .empty(100'000)
            .code("LABEL afterrun")
            .empty(2 * 65'536 + 7)
            .code("WAITSECS")
            .code("@B := 2")
            .empty(4);
        // The open fails because WAITSECS has a syntax error (checked below), yet the viewer must
        // still have been given every line.
        EXPECT_FALSE(f.openText(script.text()));
        const int label = script.lineOf("LABEL afterrun");
        const int failing = script.lineOf("WAITSECS");
        const int code = script.lineOf("@B := 2");
        ASSERT_EQ(f.viewer.nodeCount(0), script.lineCount());
        EXPECT_EQ(f.node(0, 0), QStringLiteral("   1: @A := 1"));
        // These lines lie past 9999, so the unpadded QString::number matches the %4d form.
        EXPECT_EQ(f.node(0, label), QString::number(label + 1) + QStringLiteral(": LABEL afterrun"));
        EXPECT_EQ(f.node(0, failing), QString::number(failing + 1) + QStringLiteral(": WAITSECS"));
        EXPECT_EQ(f.node(0, code), QString::number(code + 1) + QStringLiteral(": @B := 2"));
        // The sample covers lines with padded numbers, the line that first needs five digits, the
        // empty lines on both sides of the run's ends and the last line, each checked against the
        // script's own text.
        for (const int line :
             {1, 2, 3, 4, 5, 6, 7, 8, 9, 9'999, label + 1, failing - 1, script.lineCount() - 1})
            EXPECT_EQ(f.node(0, line), shownLine(script, line)) << line;
        // With no fill, an empty line's node is only its number and ": ".
        if (kind.fill == EmptyLinesScript::Fill::Nothing) {
            EXPECT_EQ(f.node(0, 1), QStringLiteral("   2: "));
            EXPECT_EQ(f.node(0, 9'999), QStringLiteral("10000: "));
        }

        // The line's syntax error, as the main window reports it, moves the highlight to it.
        int line = -1;
        std::string text;
        // Error 0 gives back the failing line's index and the interpreter's text, which are then
        // formatted into a report as the main window would.
        ASSERT_TRUE(f.harness.processor->getSyntaxError(0, line, text));
        EXPECT_EQ(line, failing);
        f.viewer.AddSyntaxError(
            0, line, "[Syntax Exception] main.scr: " + text + " at line " + std::to_string(line + 1));
        EXPECT_EQ(f.viewer.currentNode(0), failing);

        // label + 1 is an empty line, so the breakpoint is refused there and marked as refused
        // rather than set.
        f.viewer.ToggleBreakpointAt(0, label + 1);
        EXPECT_EQ(f.viewer.nodePicture(0, label + 1), TFormScript::BreakpointRefused);
        f.viewer.ToggleBreakpointAt(0, code);
        EXPECT_EQ(f.viewer.nodePicture(0, code), TFormScript::Breakpoint);
        EXPECT_TRUE(f.harness.processor->isBreakpoint(0, code));
        // Only the toggled node changes, and the line before it keeps no mark.
        EXPECT_EQ(f.viewer.nodePicture(0, code - 1), TFormScript::NoBreakpoint);

        // Shown: the highlighted line is in the view, under the pointer where it is drawn.
        f.viewer.show();
        f.viewer.ShowLine(0, code);
        UniformRowView *tree = f.viewer.scriptTree(0);
        // The row's centre must lie in the viewport and hit-test back to the same row, so the row
        // is both scrolled into view and drawn where indexAt finds it.
        const QRect row = tree->visualRect(tree->model()->index(code, 0));
        EXPECT_TRUE(tree->viewport()->rect().contains(row.center()));
        EXPECT_EQ(tree->indexAt(row.center()).row(), code);
        EXPECT_EQ(f.viewer.currentNode(0), code);
    }
}

// A page of many lines: a digit typed on it moves nothing (a search by typed letters would read
// every line and jump to line 1000, the first whose number begins with 1), and accessibility sees
// the page as a list of its lines under the view's own class name, each with the node's text.
TEST(Scriptform, APageIgnoresTypedLettersAndShowsItsLinesToAccessibility)
{
    ViewerFixture f;
    // LF ends with space-filled empty lines, so each empty node ends in a blank after ": ".
    EmptyLinesScript script(EmptyLinesScript::Ends::Lf, EmptyLinesScript::Fill::Space);
    script.code("@A := 1").empty(300'000).code("@B := 2");
    ASSERT_TRUE(f.openText(script.text()));
    const int code = script.lineOf("@B := 2");
    f.viewer.show();
    f.viewer.ShowLine(0, 0);
    UniformRowView *tree = f.viewer.scriptTree(0);
    // One digit and one letter are sent; with a typed-letter search either could move the current
    // row.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_A})
        QTest::keyClick(tree, key);
    EXPECT_EQ(f.viewer.currentNode(0), 0);

    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(tree);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->object()->metaObject()->className(), "UniformRowView");
    EXPECT_EQ(page->role(), QAccessible::List);
    // Accessibility reports one child per script line, all 300,002 of them, through the view's own
    // interface.
    EXPECT_EQ(page->childCount(), script.lineCount());
    for (const int line : {0, 1, code}) {
        QAccessibleInterface *row = page->child(line);
        ASSERT_NE(row, nullptr) << line;
        EXPECT_EQ(row->text(QAccessible::Name), f.node(0, line)) << line;
    }
    EXPECT_EQ(page->child(1)->text(QAccessible::Name), QStringLiteral("   2:  "));
    // ShowLine(0, 0) made the first row current, and accessibility reports it as selected.
    EXPECT_TRUE(page->child(0)->state().selected);
}

TEST(Scriptform, AScriptIndexThatJumpsGrowsThePagesToTheIndex)
{
    ViewerFixture f;
    f.harness.write("one.tsr", {"DISPLAY \"one\""});
    f.harness.write("two.tsr", {"DISPLAY \"two\""});
    ASSERT_TRUE(f.harness.open({"CALLSCRIPT \"one.tsr\"", "CALLSCRIPT \"two.tsr\""}));
    f.viewer.AddScriptLine(0, 0);
    // The jump from script 0 to script 2 adds a page for script 1 as well, which still gets its
    // file name on the tab.
    f.viewer.AddScriptLine(2, 0); // script 1's lines never announced
    ASSERT_EQ(f.viewer.scriptPageCount(), 3);
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(3), QStringLiteral("two.tsr"));
    EXPECT_EQ(f.node(2, 0), QStringLiteral("   1: DISPLAY \"two\""));
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(2), QStringLiteral("one.tsr"));
}

TEST(Scriptform, BreakpointsToggleOnStatementsAndAreRefusedOnBlankLines)
{
    ViewerFixture f;
    // Index 1 is an empty line with no statement.
    ASSERT_TRUE(f.open({"@A := 1", "", "@B := 2"}));
    Processor &p = *f.harness.processor;
    UniformRowView *tree = f.viewer.scriptTree(0);
    f.viewer.ToggleBreakpointAt(0, 0);
    EXPECT_EQ(f.viewer.nodePicture(0, 0), TFormScript::Breakpoint);
    EXPECT_TRUE(p.isBreakpoint(0, 0));
    f.viewer.ToggleBreakpointAt(0, 1);
    EXPECT_EQ(f.viewer.nodePicture(0, 1), TFormScript::BreakpointRefused);
    EXPECT_FALSE(p.isBreakpoint(0, 1));
    // A second toggle on a refused line removes the refused mark and sets nothing.
    f.viewer.ToggleBreakpointAt(0, 1);
    EXPECT_EQ(f.viewer.nodePicture(0, 1), TFormScript::NoBreakpoint);

    // A press 24 pixels from the left edge toggles; at 25 it only selects.
    f.viewer.show();
    f.viewer.ShowLine(0, 0);
    const QRect row = tree->visualRect(tree->model()->index(2, 0));
    // x is measured from the viewport's left edge. At 25 the press only makes row 2 current.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(25, row.center().y()));
    EXPECT_EQ(f.viewer.nodePicture(0, 2), TFormScript::NoBreakpoint);
    EXPECT_EQ(f.viewer.currentNode(0), 2);
    // One pixel further left, the same press toggles the breakpoint on row 2.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(24, row.center().y()));
    EXPECT_EQ(f.viewer.nodePicture(0, 2), TFormScript::Breakpoint);
    EXPECT_TRUE(p.isBreakpoint(0, 2));

    // Clearing resets the viewer's marks and also drops the breakpoints held by the processor.
    f.viewer.ClearAllBreakpointsClick();
    EXPECT_EQ(f.viewer.nodePicture(0, 0), TFormScript::NoBreakpoint);
    EXPECT_FALSE(p.isBreakpoint(0, 0));
    EXPECT_FALSE(p.isBreakpoint(0, 2));
}

TEST(Scriptform, ToggleBreakpointActsOnThePageInFrontAfterANewScriptPageWasInserted)
{
    ViewerFixture f;
    ASSERT_TRUE(f.openSample());
    // NEW SCRIPT with the main script in front: the main window inserts "Script 1" after it, so the
    // sub-script's page moves from index 2 to 3.
    f.viewer.AddScriptTab("Script 1", 2);
    ASSERT_EQ(f.viewer.PageControlScripts->tabText(3), QStringLiteral("helper.tsr"));
    // The toggle must map tab 3 to script 1, even though the inserted page moved it off tab 2.
    f.viewer.PageControlScripts->setCurrentIndex(3);
    UniformRowView *helper = f.viewer.scriptTree(1);
    helper->setCurrentIndex(helper->model()->index(1, 0));
    f.viewer.ToggleBreakpointClick();
    EXPECT_EQ(f.viewer.nodePicture(1, 1), TFormScript::Breakpoint);
    EXPECT_TRUE(f.harness.processor->isBreakpoint(1, 1));

    f.viewer.PageControlScripts->setCurrentIndex(0);
    f.viewer.ToggleBreakpointClick(); // the editor page: nothing
    EXPECT_EQ(f.viewer.nodePicture(1, 1), TFormScript::Breakpoint);
}

TEST(Scriptform, ARunStopsAtTheViewersBreakpointAndTheViewShowsThePosition)
{
    ViewerFixture f;
    f.harness.driver.start(0);
    ASSERT_TRUE(f.open({"@A := 7", "DEFINECOUNTER \"HITS\"", "INCCOUNTER \"HITS\"", "@B := 9", "@C := 1"}));
    f.viewer.ToggleBreakpointAt(0, 3);
    f.harness.run();
    ASSERT_TRUE(f.harness.sink->waitFor(WM_SCRIPT_BREAKPOINT));
    ASSERT_TRUE(
        ScriptHarness::waitUntil([&] { return f.harness.processor->getState() == ProcessorState::Idle; }));
    f.viewer.ShowLine(0, 3);
    f.viewer.ShowStatement(0, 3);
    f.viewer.UpdateVariables();
    EXPECT_EQ(f.viewer.currentNode(0), 3);
    EXPECT_EQ(f.viewer.MemoCurrentStatement->toPlainText(), QStringLiteral("@B := 9"));
    // A variable shows as its name, its decimal value and a two-digit hex value with H. @B reads 0
    // because its line has not run yet.
    EXPECT_EQ(f.viewer.ListBoxVariables->item(0)->text(), QStringLiteral("@A: 7 (07H)"));
    EXPECT_EQ(f.viewer.ListBoxVariables->item(1)->text(), QStringLiteral("@B: 0 (00H)"));
    ASSERT_EQ(f.viewer.ListBoxDynVar->count(), 1);
    EXPECT_EQ(f.viewer.ListBoxDynVar->item(0)->text(), QStringLiteral("HITS: 1 (01H)"));
}

TEST(Scriptform, OnlyTheFirstErrorMovesTheHighlightAndMessagesKeepTheLast2000)
{
    ViewerFixture f;
    ASSERT_TRUE(f.open({"@A := 1", "@B := 2", "@C := 3"}));
    f.viewer.AddSyntaxError(0, 2, "[Syntax Exception] main.scr: bad at line 3");
    f.viewer.ShowLine(0, 0);
    f.viewer.AddSyntaxError(0, 1, "[Syntax Exception] main.scr: worse at line 2");
    // The second error leaves the highlight where it is but is still listed. Its list is page 2 of
    // the debug pages.
    EXPECT_EQ(f.viewer.currentNode(0), 0);
    EXPECT_EQ(f.viewer.ListBoxSyntaxErrors->currentRow(), 0);
    EXPECT_EQ(f.viewer.PageControlScriptDebug->currentIndex(), 2);
    // After ResetView, the next error, here a runtime one on page 3, moves the highlight again.
    f.viewer.ResetView();
    f.viewer.AddRuntimeError(0, 1, "[Runtime Exception] main.scr: x at line 2");
    EXPECT_EQ(f.viewer.currentNode(0), 1);
    EXPECT_EQ(f.viewer.PageControlScriptDebug->currentIndex(), 3);

    // After 2001 messages the oldest one is dropped and the newest row is current.
    for (int i = 1; i <= 2001; ++i)
        f.viewer.AddMessage("[Message] main.scr: " + std::to_string(i));
    EXPECT_EQ(f.viewer.ListBoxMessages->count(), 2000);
    EXPECT_EQ(f.viewer.ListBoxMessages->item(0)->text(), QStringLiteral("[Message] main.scr: 2"));
    EXPECT_EQ(f.viewer.ListBoxMessages->currentRow(), 1999);
}

TEST(Scriptform, TheStatisticsGridGrowsWithTheDataAndShowsTheDevice)
{
    ViewerFixture f;
    DynamicStatistics *stats = DynamicStatistics::getInstance();
    // Forty statistics plus the header row give 41 grid rows. STAT39 sits on the last one.
    for (int i = 0; i < 40; ++i)
        stats->defineStat("STAT" + std::to_string(i));
    stats->increment(5, "STAT39");
    f.viewer.SetDeviceAddress(5);
    StringGridModel &grid = f.viewer.AdvStringGridDynamicStats->cells();
    EXPECT_EQ(grid.rowCount(), 41);
    // Column 1 is headed by the device's address, padded to three digits with its hex value.
    // Column 2 holds the running total.
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral(" Address 005 (05H) "));
    EXPECT_EQ(grid.cell(0, 2), QStringLiteral(" Running Total"));
    EXPECT_EQ(grid.cell(40, 0), QStringLiteral("STAT39"));
    EXPECT_EQ(grid.cell(40, 1), QStringLiteral("1"));

    f.viewer.SetDeviceAddress(0);
    // With address 0 the device column is blank, while the total keeps the count.
    EXPECT_EQ(grid.cell(40, 1), QString()) << "address 0 holds only the totals";
    EXPECT_EQ(grid.cell(40, 2), QStringLiteral("1"));

    // An address without a port counts as not configured, and the device column shows 0.
    f.viewer.SetDeviceIp("10.0.0.1");
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("IP & Port NOT Configured"));
    EXPECT_EQ(grid.cell(40, 1), QStringLiteral("0"));
    f.viewer.SetDeviceIp("10.0.0.1:5000");
    EXPECT_EQ(grid.cell(0, 1), QStringLiteral("10.0.0.1:5000"));
}

// The grid is refreshed every second only while the viewer is up; a refresh that finds nothing new
// writes nothing, and one that finds fewer statistics empties the rows they left.
TEST(Scriptform, TheStatisticsTickRunsWhileShownAndWritesOnlyWhatChanged)
{
    ViewerFixture f;
    EXPECT_FALSE(f.viewer.TimerScript->isActive());
    f.viewer.show();
    EXPECT_TRUE(f.viewer.TimerScript->isActive());
    DynamicStatistics *stats = DynamicStatistics::getInstance();
    stats->defineStat("STAT");
    f.viewer.SetDeviceAddress(5);
    StringGridModel &grid = f.viewer.AdvStringGridDynamicStats->cells();
    int changes = 0;
    int resets = 0;
    // The grid's signals are counted so the test can tell whether a refresh wrote anything.
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    f.viewer.UpdateDynamicStats();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(resets, 0);
    stats->increment(5, "STAT");
    f.viewer.UpdateDynamicStats();
    // The increment changes exactly two cells.
    EXPECT_EQ(changes, 2) << "the device's count and the running total";
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("1"));
    // After clear the refresh finds fewer statistics, and the row STAT used is emptied.
    stats->clear();
    f.viewer.UpdateDynamicStats();
    EXPECT_EQ(grid.cell(1, 0), QString());
    EXPECT_EQ(grid.cell(1, 2), QString());
    f.viewer.hide();
    EXPECT_FALSE(f.viewer.TimerScript->isActive());
}

TEST(Scriptform, RunAndStepAskAboutNewAndModifiedScripts)
{
    ViewerFixture f;
    ASSERT_TRUE(f.open({"@A := 1"}));
    f.harness.sink->clear();

    f.viewer.m_newScript = true;
    // The scripted box answers No to the question about a new script, and the test checks that no
    // run request is posted.
    f.boxes.answers = {false};
    f.viewer.ActionRunExecute();
    EXPECT_EQ(f.boxes.shown.back().text,
              "There is at least one new script..\n\n Do you want to save it first?");
    EXPECT_EQ(f.posted(WM_REQUEST_RUN_SCRIPT), 0u) << "No neither saves nor runs";

    f.viewer.m_newScript = false;
    f.viewer.m_saved = false;
    // For a modified script No still steps, unlike the No for a new script above.
    f.boxes.answers = {false};
    f.viewer.ActionStepExecute();
    EXPECT_EQ(f.boxes.shown.back().text, "A script has been modified..\n\n Do you want to update it first?");
    EXPECT_EQ(f.posted(WM_REQUEST_STEP_SCRIPT), 1u) << "No steps the script as loaded";

    // A script that is saved and not new is run without a question.
    f.viewer.m_saved = true;
    const std::size_t asked = f.boxes.shown.size();
    f.viewer.ActionRunExecute();
    EXPECT_EQ(f.boxes.shown.size(), asked);
    EXPECT_EQ(f.posted(WM_REQUEST_RUN_SCRIPT), 1u);
    f.viewer.ActionPauseExecute();
    f.viewer.ActionHaltExecute();
    f.viewer.ActionResetExecute();
    EXPECT_EQ(f.posted(WM_REQUEST_PAUSE_SCRIPT), 1u);
    EXPECT_EQ(f.posted(WM_REQUEST_HALT_SCRIPT), 1u);
    EXPECT_EQ(f.posted(WM_REQUEST_RESET_SCRIPT), 1u);
}

TEST(Scriptform, NewScriptIsRefusedWhileTheUnsavedNewScriptIsInFront)
{
    ViewerFixture f;
    f.viewer.ActionNewExecute();
    EXPECT_EQ(f.posted(WM_REQUEST_NEW_SCRIPT), 1u);
    // The main window's answer to the request.
    f.viewer.AddScriptTab("Script 1", 1);
    f.viewer.m_newScript = true;
    f.viewer.ActionNewExecute();
    ASSERT_FALSE(f.boxes.shown.empty());
    EXPECT_EQ(f.boxes.shown.back().text, "Please save the existing new script first!");
    EXPECT_EQ(f.posted(WM_REQUEST_NEW_SCRIPT), 1u);
    EXPECT_EQ(f.viewer.PageControlScripts->count(), 2);
}

TEST(Scriptform, ANewScriptSavedOutsideTheScriptFolderIsNamedAfterItsFile)
{
    ViewerFixture f;
    const std::filesystem::path elsewhere = f.harness.folder.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    f.viewer.m_newScript = true;
    f.viewer.m_scriptName = "Script File";
    f.viewer.SpeedButtonEditClick(); // editor already in front: nothing
    f.viewer.PageControlScripts->setCurrentIndex(0);
    f.viewer.ActionEditExecute();
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(0), QStringLiteral("Editor (New Script)"));
    // Setting the editor's text marks the script unsaved and enables Save.
    f.viewer.OvcTextFileEditorScript->setPlainText(QStringLiteral("@A := 1\n@B := 2"));
    EXPECT_FALSE(f.viewer.m_saved);
    EXPECT_TRUE(f.viewer.SpeedButtonSave->isEnabled());

    std::string folderAsked;
    // This hook stands in for the save dialog: it gets the starting folder, fills in the chosen
    // path and returns false to cancel.
    f.viewer.chooseSavePath = [&](const std::string &folder, std::string &path) {
        folderAsked = folder;
        path = (elsewhere / "x.tsr").string();
        return true;
    };
    f.viewer.ActionSaveExecute();
    // The dialog starts in the script folder. The name of a file saved elsewhere is just its file
    // name.
    EXPECT_EQ(folderAsked, TFormScript::scriptFolder());
    EXPECT_EQ(f.viewer.m_scriptName, "x.tsr");
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(0), QStringLiteral("Editor (x.tsr)"));
    EXPECT_TRUE(f.viewer.m_saved);
    EXPECT_FALSE(f.viewer.m_newScript);
    std::ifstream in(elsewhere / "x.tsr", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lines are written with CR LF between them and nothing after the last one.
    EXPECT_EQ(written, "@A := 1\r\n@B := 2");

    // Saved inside the script folder, the name keeps its sub-folder.
    f.viewer.m_newScript = true;
    f.viewer.chooseSavePath = [&](const std::string &folder, std::string &path) {
        // The folder handed to the hook is the script folder, so the name keeps its relative part
        // "sub/y.tsr".
        path = folder + "/sub/y.tsr";
        std::filesystem::create_directories(folder + "/sub");
        return true;
    };
    f.viewer.ActionSaveExecute();
    EXPECT_EQ(f.viewer.m_scriptName, "sub/y.tsr");

    // A cancelled save dialog leaves the script unsaved.
    f.viewer.m_newScript = true;
    f.viewer.chooseSavePath = [](const std::string &, std::string &) { return false; };
    f.viewer.ActionSaveExecute();
    EXPECT_FALSE(f.viewer.m_saved);
}

TEST(Scriptform, ASaveThatCannotBeWrittenLeavesTheScriptUnsaved)
{
    ViewerFixture f;
    f.viewer.m_newScript = true;
    f.viewer.ActionEditExecute();
    f.viewer.OvcTextFileEditorScript->insertPlainText(QStringLiteral("@A := 1")); // as typed: modified
    const std::string missing = (f.harness.folder.path() / "no such folder" / "x.tsr").string();
    f.viewer.chooseSavePath = [&](const std::string &, std::string &path) {
        path = missing;
        return true;
    };
    f.viewer.ActionSaveExecute();
    ASSERT_FALSE(f.boxes.shown.empty());
    // The failed write is reported with the full path.
    EXPECT_EQ(f.boxes.shown.back().text, "Could not write " + missing);
    EXPECT_FALSE(f.viewer.m_saved) << "RUN, STEP, open and close must still ask";
    EXPECT_TRUE(f.viewer.m_newScript);
    // Both paths keep the new script's default name "Script File", which ActionEditExecute gave
    // it.
    EXPECT_EQ(f.viewer.m_scriptPath, "Script File");
    EXPECT_EQ(f.viewer.m_savedPath, "Script File");
    EXPECT_TRUE(f.viewer.SpeedButtonSave->isEnabled());

    // A script opened from a file that can no longer be written keeps its change unsaved too.
    f.viewer.m_newScript = false;
    // Setting this path makes the script count as opened from a file, whose folder does not exist.
    f.viewer.m_scriptPath = missing;
    f.viewer.ActionSaveExecute();
    EXPECT_FALSE(f.viewer.m_saved);
    EXPECT_TRUE(f.viewer.SpeedButtonSave->isEnabled());
}

TEST(Scriptform, UpdateSavesAndAsksTheMainWindowToLoadTheScriptAgain)
{
    ViewerFixture f;
    ASSERT_TRUE(f.openSample()) << ::testing::PrintToString(f.harness.syntaxErrors());
    // These paths are set as the main window would set them after a load.
    f.viewer.m_scriptPath = (f.harness.scriptFolder / "main.scr").string();
    f.viewer.m_scriptName = "main.scr";
    f.viewer.ShowLine(0, 0); // the main window shows the first line after a load
    EXPECT_EQ(f.viewer.m_scriptName, "main.scr");
    // Any question the edit click asks is answered Yes.
    f.boxes.answers = {true};
    f.viewer.SpeedButtonEditClick();
    EXPECT_EQ(f.viewer.PageControlScripts->currentIndex(), 0);
    EXPECT_EQ(f.viewer.PageControlScripts->tabText(0), QStringLiteral("Editor (main.scr)"));
    EXPECT_TRUE(
        f.viewer.OvcTextFileEditorScript->toPlainText().startsWith(QStringLiteral("REM Sample main")));
    f.viewer.OvcTextFileEditorScript->appendPlainText(QStringLiteral("@Z := 26"));
    f.harness.sink->clear();
    // Update saves the editor to main.scr, asks for a halt and a new open, marks that a reload is
    // pending and drops the script pages until the lines come back.
    f.viewer.ActionUpdateExecute();
    EXPECT_EQ(f.posted(WM_REQUEST_HALT_SCRIPT), 1u);
    EXPECT_EQ(f.posted(WM_REQUEST_OPEN_SCRIPT), 1u);
    EXPECT_TRUE(f.viewer.m_reloadRequested);
    EXPECT_EQ(f.viewer.scriptPageCount(), 0);
    EXPECT_EQ(f.viewer.m_scriptPath, (f.harness.scriptFolder / "main.scr").string());
    std::ifstream in(f.harness.scriptFolder / "main.scr", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The appended line was saved with a CR LF before it.
    EXPECT_NE(written.find("\r\n@Z := 26"), std::string::npos);
}

TEST(Scriptform, RunControlsShowTheMainWindowsRunState)
{
    ViewerFixture f;
    scriptview::RunState paused;
    paused.running = paused.autoRun = paused.paused = paused.loaded = true;
    // In this paused, running state, Run and Reset are disabled, Step and Halt stay enabled, and
    // Pause shows checked with the label UNPAUSE.
    f.viewer.ApplyRunControls(scriptview::runControls(paused, true));
    EXPECT_FALSE(f.viewer.SpeedButtonRun->isEnabled());
    EXPECT_TRUE(f.viewer.SpeedButtonStep->isEnabled());
    EXPECT_TRUE(f.viewer.SpeedButtonPause->isChecked());
    EXPECT_EQ(f.viewer.LabelPause->text(), QStringLiteral("UNPAUSE"));
    EXPECT_TRUE(f.viewer.SpeedButtonHalt->isEnabled());
    EXPECT_FALSE(f.viewer.SpeedButtonReset->isEnabled());
    // ClearScripts puts the controls back to their idle state: Run on, Halt and Save off.
    f.viewer.ClearScripts();
    EXPECT_TRUE(f.viewer.SpeedButtonRun->isEnabled());
    EXPECT_FALSE(f.viewer.SpeedButtonHalt->isEnabled());
    EXPECT_FALSE(f.viewer.SpeedButtonSave->isEnabled());
}

TEST(Scriptform, ClosingTheWindowTellsTheMainWindow)
{
    ViewerFixture f;
    f.viewer.show();
    // Escape hides the window and posts exactly one closed message.
    QTest::keyClick(&f.viewer, Qt::Key_Escape);
    EXPECT_FALSE(f.viewer.isVisible());
    EXPECT_EQ(f.posted(WM_SCRIPT_WINDOW_CLOSED), 1u);
}

} // namespace

// The debug pages are tabs: the page the engineer clicks stands out from the others, drawn on its
// own face, and every caption shows whole on one row.
TEST(Scriptform, TheDebugPagesAreTabsThatMarkThePageInFront)
{
    ViewerFixture f;
    f.viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.viewer));
    QTabBar *tabs = f.viewer.PageControlScriptDebug->tabBar();
    // Index 4 of the debug pages is the messages list. The syntax and runtime error lists are at 2
    // and 3.
    const int messages = 4;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(messages).center());
    ASSERT_EQ(f.viewer.PageControlScriptDebug->currentIndex(), messages);
    EXPECT_EQ(f.viewer.PageControlScriptDebug->currentWidget(), f.viewer.ListBoxMessages);

    const QImage bar = tabs->grab().toImage();
    // The face of a tab beside its caption, clear of its edges and of the caption's letters.
    const auto face = [&](int index) {
        const QRect tab = tabs->tabRect(index);
        // The sample pixel sits 3 pixels in from the tab's left edge and 4 up from its bottom,
        // which the comment above places clear of edges and letters.
        return bar.pixelColor(tab.left() + 3, tab.bottom() - 4);
    };
    for (int other : {0, 1, 3, 5})
        EXPECT_NE(face(messages), face(other)) << "the page in front looks like the one at " << other;
    for (int i = 0; i < tabs->count(); ++i) {
        // Each tab lies inside the bar and is at least as wide as its caption.
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
            << tabs->tabText(i).toStdString();
    }
}
