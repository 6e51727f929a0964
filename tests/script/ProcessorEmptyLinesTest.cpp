#include "ScriptHarness.h"
#include "support/EmptyLinesScript.h"

#include "script/ScriptError.h"

#include <gtest/gtest.h>

// Runs of many lines without a statement between code lines: empty lines (ended by CR only, LF
// only, CR LF, and the three mixed) and lines of blanks. Every line is counted and numbered as the
// engineer counts lines and keeps its text, the code lines after the runs keep their numbers, and
// the labels, errors, breakpoints and steps of those lines name the right lines.

namespace {

using Ends = EmptyLinesScript::Ends;
using Fill = EmptyLinesScript::Fill;
using RunKind = EmptyLinesScript::Kind;

// The lines the load announced for a slot: the line-loaded notifications are sent, each naming the
// last line read so far, in rising order.
int announcedLines(const RecordingSink &sink, int slot)
{
    int last = -1;
    for (const auto &m : sink.messages())
        if (m.message == WM_SCRIPT_LINE_LOADED && m.wParam == slot) {
            EXPECT_TRUE(m.sent);
            EXPECT_GT(m.lParam, last);
            last = static_cast<int>(m.lParam);
        }
    return last + 1;
}

// The first or second parameter of the last notification of that number (-1: none came).
int lastParameter(const RecordingSink &sink, uint32_t message, bool first)
{
    int value = -1;
    for (const auto &m : sink.messages())
        if (m.message == message)
            value = static_cast<int>(first ? m.wParam : m.lParam);
    return value;
}

EmptyLinesScript scriptWithRuns(const RunKind &kind)
{
    EmptyLinesScript script(kind);
    script.code("@A := 1")
        .empty(100'000)
        .code("LABEL afterrun")
        .empty(2 * 65'536 + 7)
        .code("@B := @A + 1")
        .empty(3)
        .code("WAITSECS")
        .code("DISPLAY \"end\"")
        .empty(10);
    return script;
}

TEST(ProcessorEmptyLines, EveryLineOfTheRunsIsCountedAndTheCodeLinesKeepTheirNumbers)
{
    for (const RunKind &kind : EmptyLinesScript::allKinds) {
        SCOPED_TRACE(EmptyLinesScript::name(kind));
        ScriptHarness harness(Parser::SerialScriptMode, false);
        const EmptyLinesScript script = scriptWithRuns(kind);
        // The empty last line: the file ends with a break.
        ASSERT_EQ(script.lineCount(), 1 + 100'000 + 1 + 2 * 65'536 + 7 + 1 + 3 + 1 + 1 + 10 + 1);
        const std::string path = harness.write("runs.scr", {script.text()}, "");
        // WAITSECS without its number: the load fails at that line, and keeps every line.
        EXPECT_FALSE(harness.processor->openScript(path));
        Processor &p = *harness.processor;

        EXPECT_EQ(p.getLineCount(0), script.lineCount());
        EXPECT_EQ(announcedLines(*harness.sink, 0), script.lineCount());
        for (const auto &[text, line] : script.codeLines()) {
            EXPECT_EQ(p.getLineText(0, line), text) << line;
            EXPECT_EQ(p.getLine(0, line).number, line);
            EXPECT_EQ(p.getLine(0, line).text, text);
        }
        for (const int line :
             {1, 2, 3, 4, 5, 6, 7, 8, 9, 50'000, 100'000, script.lineOf("LABEL afterrun") + 1,
              script.lineOf("WAITSECS") - 1, script.lineCount() - 2, script.lineCount() - 1}) {
            EXPECT_EQ(p.getLineText(0, line), script.textOf(line)) << line;
            EXPECT_EQ(p.getLine(0, line).text, script.textOf(line)) << line;
            EXPECT_FALSE(p.isExecutableLine(0, line)) << line;
        }
        EXPECT_EQ(p.getLineText(0, script.lineCount()), "") << "past the end";
        EXPECT_TRUE(p.isExecutableLine(0, script.lineOf("@B := @A + 1")));
        EXPECT_FALSE(p.isExecutableLine(0, script.lineOf("LABEL afterrun")));
        int label = -1;
        ASSERT_TRUE(p.findLabelInScript(0, "afterrun", label));
        EXPECT_EQ(label, script.lineOf("LABEL afterrun"));
        EXPECT_EQ(harness.syntaxErrors(), std::vector<std::string>{std::to_string(script.lineOf("WAITSECS")) +
                                                                   " " + ScriptError::UnexpectedEndOfLine});

        // The next line to run after the first: the runs and the label are passed over.
        int slot = 0;
        int line = -1;
        ASSERT_TRUE(p.findNextLine(1, slot, line));
        EXPECT_EQ(line, script.lineOf("@B := @A + 1"));
        ASSERT_TRUE(p.findNextLine(line + 1, slot, line));
        EXPECT_EQ(line, script.lineOf("WAITSECS"));
    }
}

TEST(ProcessorEmptyLines, ARunTimeErrorABreakpointAndAStepAfterTheRunsNameTheirLines)
{
    for (const RunKind &kind : EmptyLinesScript::allKinds) {
        SCOPED_TRACE(EmptyLinesScript::name(kind));
        ScriptHarness harness;
        EmptyLinesScript script(kind);
        script.code("DISPLAY \"first\"")
            .empty(70'000)
            .code("DISPLAY \"second\"")
            .empty(65'537)
            .code("@A := 1 / @Z")
            .empty(2);
        ASSERT_TRUE(harness.processor->openScript(harness.write("run.scr", {script.text()}, "")));
        Processor &p = *harness.processor;
        const int second = script.lineOf("DISPLAY \"second\"");
        const int failing = script.lineOf("@A := 1 / @Z");

        // One step runs the first line and stops at the next line with a statement.
        harness.run(true);
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_STEPPED));
        EXPECT_EQ(lastParameter(*harness.sink, WM_SCRIPT_STEPPED, true), second);
        EXPECT_EQ(harness.displayed(), std::vector<std::string>{"first"});

        p.setBreakpoint(0, failing, true);
        harness.run();
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_BREAKPOINT));
        EXPECT_EQ(lastParameter(*harness.sink, WM_SCRIPT_BREAKPOINT, false), failing);
        EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"first", "second"}));

        harness.run();
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED));
        ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !p.isRunning(); }));
        EXPECT_EQ(harness.runtimeErrors(),
                  std::vector<std::string>{std::to_string(failing) + " " + ScriptError::DivisionByZero});
    }
}

// A file of nothing but line breaks (and blanks): one line for each break and the one after the
// last; no statement, no error.
TEST(ProcessorEmptyLines, AFileOfOnlyLineBreaksIsThatManyEmptyLinesAndOneMore)
{
    for (const RunKind &kind : EmptyLinesScript::allKinds) {
        SCOPED_TRACE(EmptyLinesScript::name(kind));
        ScriptHarness harness(Parser::SerialScriptMode, false);
        EmptyLinesScript script(kind);
        script.empty(300'000);
        ASSERT_TRUE(harness.processor->openScript(harness.write("breaks.scr", {script.text()}, "")));
        Processor &p = *harness.processor;
        EXPECT_EQ(p.getLineCount(0), 300'001);
        EXPECT_EQ(announcedLines(*harness.sink, 0), 300'001);
        EXPECT_TRUE(harness.syntaxErrors().empty());
        int slot = 0;
        int line = -1;
        EXPECT_FALSE(p.findNextLine(0, slot, line));
        EXPECT_FALSE(p.isExecutableLine(0, 300'000));
        for (const int line : {0, 1, 2, 3, 299'998, 299'999, 300'000})
            EXPECT_EQ(p.getLineText(0, line), script.textOf(line)) << line;
    }
}

// A sub-script of runs of empty and blank lines: its lines, labels and errors are numbered in its
// own slot, the calling lines' in the main script's.
TEST(ProcessorEmptyLines, ASubScriptOfRunsIsNumberedInItsOwnSlot)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    EmptyLinesScript sub(Ends::Mixed, Fill::Changing);
    sub.empty(90'000).code("LABEL insub").empty(5).code("WAITSECS");
    harness.write("sub.scr", {sub.text()}, "");
    EmptyLinesScript main(Ends::Lf, Fill::SpaceTab);
    main.empty(80'000).code("CALLSCRIPT \"sub.scr\"").empty(1).code("CALLSCRIPT \"missing.scr\"");
    EXPECT_FALSE(harness.processor->openScript(harness.write("main.scr", {main.text()}, "")));
    Processor &p = *harness.processor;
    EXPECT_EQ(p.getLineCount(0), main.lineCount());
    EXPECT_EQ(p.getLineCount(1), sub.lineCount());
    EXPECT_EQ(announcedLines(*harness.sink, 1), sub.lineCount());
    int label = -1;
    ASSERT_TRUE(p.findLabelInScript(1, "insub", label));
    EXPECT_EQ(label, sub.lineOf("LABEL insub"));
    EXPECT_EQ(
        harness.syntaxErrors(),
        (std::vector<std::string>{
            std::to_string(sub.lineOf("WAITSECS")) + " " + ScriptError::UnexpectedEndOfLine,
            std::to_string(main.lineOf("CALLSCRIPT \"sub.scr\"")) + " " + ScriptError::SubScriptFailedToLoad,
            std::to_string(main.lineOf("CALLSCRIPT \"missing.scr\"")) + " " +
                ScriptError::ScriptEmptyOrFailedToOpen,
            std::to_string(main.lineOf("CALLSCRIPT \"missing.scr\"")) + " " +
                ScriptError::SubScriptFailedToLoad}));
}

} // namespace
