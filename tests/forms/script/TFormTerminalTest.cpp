/*
 * Tests the terminal window on an interpreter in terminal mode. The fixture wires the processor,
 * shows the window and waits until it is active, so typed keys reach MemoStatement. enter types a
 * statement and presses Return. The tests check the "> " echo and the walk through history, the
 * case rule for TESTER IP, trimming the output, a statement queued while the last run is still
 * ending (run afterwards or dropped on close), and what closing and showing again clear or keep.
 */
#include "script/ScriptHarness.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"

#include "forms/script/TFormTerminal.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

struct TerminalFixture {
    // The comma expression makes the application exist before the harness and window are built.
    bool app = (qtTestApp(), true);
    ScriptHarness harness{Parser::TerminalMode, false};
    TFormTerminal terminal;

    TerminalFixture()
    {
        terminal.SetProcessor(harness.processor.get());
        terminal.show();
        terminal.activateWindow();
        // EXPECT is used because gtest's fatal ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&terminal));
    }
    void enter(const char *statement)
    {
        QTest::keyClicks(terminal.MemoStatement, QString::fromLatin1(statement));
        QTest::keyClick(terminal.MemoStatement, Qt::Key_Return);
    }
    QString input() const { return terminal.MemoStatement->toPlainText(); }
    QString output() const { return terminal.MemoDebug->toPlainText(); }
};

TEST(Terminalform, StatementsAreEchoedAndTheHistoryWalksBothWays)
{
    TerminalFixture f;
    // Activating the window posts the activated message at least once.
    EXPECT_TRUE(f.harness.sink->count(WM_TERMINAL_ACTIVATED) >= 1u);
    f.enter("@A := 1");
    f.enter("@B := 2");
    f.enter("@C := 3");
    EXPECT_EQ(f.output(), QStringLiteral("> @A := 1\n> @B := 2\n> @C := 3"));
    EXPECT_EQ(f.input(), QString());
    // From an empty line, Down first gives the second-newest entry, "@B := 2". Each further Down
    // goes older and stops at the oldest.
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Down);
    EXPECT_EQ(f.input(), QStringLiteral("@B := 2"));
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Down);
    EXPECT_EQ(f.input(), QStringLiteral("@A := 1"));
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Down);
    EXPECT_EQ(f.input(), QStringLiteral("@A := 1"));
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Up);
    EXPECT_EQ(f.input(), QStringLiteral("@B := 2"));
    // Recalling an entry leaves the caret after its last character.
    EXPECT_EQ(f.terminal.MemoStatement->textCursor().position(), f.input().size()) << "caret at the end";

    f.terminal.MemoStatement->clear();
    f.enter("@A := 1");
    // Entering "@A := 1" again leaves three entries, and Up then gives "@C := 3".
    EXPECT_EQ(f.terminal.history().entries().size(), 3u) << "the same statement is kept once";
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Up);
    EXPECT_EQ(f.input(), QStringLiteral("@C := 3"));

    f.terminal.MemoStatement->clear();
    const QString before = f.output();
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Return);
    // An empty Return adds neither an echo nor a history entry.
    EXPECT_EQ(f.output(), before) << "an empty line adds nothing";
    EXPECT_EQ(f.terminal.history().entries().size(), 3u);
}

TEST(Terminalform, TesterIpIsTakenOnlyInCapitalsAndSyntaxErrorsAreKeptInTheHistory)
{
    TerminalFixture f;
    // The lower-case form goes to the interpreter and fails there, yet it is still echoed and kept
    // in history, which holds both entries.
    f.enter("tester ip");
    EXPECT_FALSE(f.harness.processor->isIpScript()) << "lower case goes to the interpreter";
    f.enter("TESTER IP");
    EXPECT_TRUE(f.harness.processor->isIpScript());
    EXPECT_EQ(f.terminal.history().entries().size(), 2u);
    EXPECT_TRUE(f.output().contains(QStringLiteral("> tester ip")));
}

TEST(Terminalform, OnlyAnEchoTrimsTheOutputTo2000Lines)
{
    TerminalFixture f;
    for (int i = 1; i <= 2005; ++i)
        f.terminal.AddDebugLine("[Message] TERMINAL: " + std::to_string(i));
    EXPECT_EQ(f.terminal.MemoDebug->document()->blockCount(), 2005) << "error and message lines do not trim";
    f.enter("@A := 1");
    // The echo drops the oldest line, so message 1 goes and message 2 becomes the first block.
    EXPECT_EQ(f.terminal.MemoDebug->document()->blockCount(), 2005);
    EXPECT_EQ(f.terminal.MemoDebug->document()->firstBlock().text(), QStringLiteral("[Message] TERMINAL: 2"));
}

// A statement entered while the run before it is still ending (its end waits for the link to take
// back its settings) runs once that end is over, instead of being lost.
TEST(Terminalform, AStatementEnteredWhileTheLastRunEndsRunsAfterIt)
{
    TerminalFixture f;
    f.enter("AUTORUN ON");
    // AUTORUN ON runs first, and the test waits for that run to end.
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !f.harness.processor->isRunning(); }));
    // Holding back the settings keeps the next run's end pending after its statement has run.
    f.harness.driver.stuckSettings = true;
    f.enter("@A := 1");
    // The run has set @A, halted and asked for the settings, but it has not ended yet.
    ASSERT_TRUE(ScriptHarness::waitUntil([&] {
        return f.harness.processor->getVariable(0) == 1 &&
               f.harness.processor->getState() == ProcessorState::Halted &&
               f.harness.settingsEvent.getRequested() >= 1;
    }));
    ASSERT_TRUE(f.harness.processor->isRunning()) << "the run's end waits for the settings";
    // This statement arrives while that end is still pending.
    f.enter("@B := 2");
    f.harness.driver.stuckSettings = false;
    // Completing the pending request lets the end finish. The queued statement then runs through
    // the event loop, so events are pumped until @B is set.
    f.harness.settingsEvent.complete(f.harness.settingsEvent.getRequested());
    EXPECT_TRUE(pumpEventsUntil([&] { return f.harness.processor->getVariable(1) == 2; }));
}

// A statement still waiting for the last run to end goes with the window when the engineer closes
// it: the mode is left, and nothing entered there may run afterwards.
TEST(Terminalform, AStatementWaitingForTheLastRunIsDroppedWhenTheWindowCloses)
{
    TerminalFixture f;
    f.enter("AUTORUN ON");
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !f.harness.processor->isRunning(); }));
    f.harness.driver.stuckSettings = true;
    f.enter("@A := 1");
    ASSERT_TRUE(ScriptHarness::waitUntil([&] {
        return f.harness.processor->getVariable(0) == 1 &&
               f.harness.processor->getState() == ProcessorState::Halted &&
               f.harness.settingsEvent.getRequested() >= 1;
    }));
    f.enter("@B := 2");
    // Escape closes the window while "@B := 2" is still waiting.
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Escape);
    f.harness.driver.stuckSettings = false;
    f.harness.settingsEvent.complete(f.harness.settingsEvent.getRequested());
    // Once the held run ends, the queued statement must not start.
    ASSERT_TRUE(pumpEventsUntil([&] { return !f.harness.processor->isRunning(); }));
    // Something that must not happen: a short look is enough.
    EXPECT_FALSE(pumpEventsUntil([&] { return f.harness.processor->getVariable(1) == 2; }, 500));
}

TEST(Terminalform, EscapeClosesAndTellsTheMainWindowAndShowingEmptiesBothMemos)
{
    TerminalFixture f;
    f.enter("@A := 1");
    // Escape in the statement memo hides the window and posts one closed message.
    QTest::keyClick(f.terminal.MemoStatement, Qt::Key_Escape);
    EXPECT_FALSE(f.terminal.isVisible());
    EXPECT_EQ(f.harness.sink->count(WM_TERMINAL_CLOSED), 1u);
    f.terminal.show();
    // Showing the window again empties both memos, and the history entry stays.
    EXPECT_EQ(f.output(), QString());
    EXPECT_EQ(f.terminal.history().entries().size(), 1u) << "the history survives";
}

} // namespace
