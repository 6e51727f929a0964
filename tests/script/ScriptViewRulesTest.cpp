#include "script/ScriptViewRules.h"

#include <gtest/gtest.h>

using namespace scriptview;

TEST(ScriptViewRules, LineNumbersLineUpTheirColonsUpToLine9999)
{
    const std::pair<int, const char *> cases[] = {{1, "   1: X"},   {9, "   9: X"},    {10, "  10: X"},
                                                  {100, " 100: X"}, {1000, "1000: X"}, {9999, "9999: X"}};
    for (const auto &[line, text] : cases)
        EXPECT_EQ(lineNodeText(line, "X"), text) << line;
}

// A window shows an over-long line (and an error naming a token of one) up to a bound: laying
// out megabytes of one line would hold the window for minutes.
TEST(ScriptViewRules, AnOverLongTextIsShownUpToItsBoundAndMarkedCut)
{
    const std::string bounded(longestShownText, 'x');
    EXPECT_EQ(shownText(""), "");
    EXPECT_EQ(shownText(bounded), bounded);
    EXPECT_EQ(shownText(bounded + "y"), bounded + "...");
    EXPECT_EQ(shownText(std::string(1'000'000, 'z')), std::string(longestShownText, 'z') + "...");
    EXPECT_EQ(lineNodeText(1, std::string(256, 'a')), "   1: " + std::string(256, 'a'));
    EXPECT_EQ(lineNodeText(1, bounded + "y"), "   1: " + bounded + "...");
}

TEST(ScriptViewRules, VariablesAndNamedValuesShowDecimalAndLowerCaseHex)
{
    EXPECT_EQ(variableText(0, 10), "@A: 10 (0aH)");
    EXPECT_EQ(variableText(25, 300), "@Z: 300 (12cH)");
    EXPECT_EQ(variableText(1, -1), "@B: -1 (ffffffffH)");
    EXPECT_EQ(namedValueText(arrayElementName("LIST", 3), 5), "LIST[3]: 5 (05H)");
}

TEST(ScriptViewRules, AScriptsNameComesFromItsPathWhereverItWasSaved)
{
    const struct {
        const char *path;
        const char *folder;
        const char *name;
    } cases[] = {
        {"/q/Data/Script/main.tsr", "/q/Data/Script", "main.tsr"},
        {"/q/Data/Script/sub/main.tsr", "/q/Data/Script/", "sub/main.tsr"},
        // Saved elsewhere: the file's own name, not the path cut by the folder's length.
        {"/home/engineer/x.tsr", "/q/Data/Script", "x.tsr"},
        {"/q/Data/ScriptsOld/a.tsr", "/q/Data/Script", "a.tsr"},
        {"C:\\tests\\b.tsr", "/q/Data/Script", "b.tsr"},
        {"short.tsr", "/a/very/long/script/folder", "short.tsr"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scriptNameFromPath(c.path, c.folder), c.name) << c.path;
}

TEST(ScriptViewRules, RunControlsFollowTheRunState)
{
    const struct {
        RunState state;
        bool run, step, pause, halt, reset;
    } cases[] = {
        {{false, false, false, false, false, false}, false, false, false, false, false},
        {{false, false, false, false, true, false}, true, true, true, false, true},
        {{true, true, false, false, true, false}, false, true, true, true, false},
        {{true, false, true, false, true, false}, true, false, true, true, false},
        {{true, false, false, false, true, true}, true, false, false, true, false},
        {{true, true, false, true, true, false}, false, true, true, true, false},
    };
    for (const auto &c : cases) {
        const RunControls controls = runControls(c.state, true);
        EXPECT_EQ(controls.run, c.run);
        EXPECT_EQ(controls.step, c.step);
        EXPECT_EQ(controls.pause, c.pause);
        EXPECT_EQ(controls.halt, c.halt);
        EXPECT_EQ(controls.reset, c.reset);
        EXPECT_STREQ(controls.pauseCaption, c.state.paused ? "UNPAUSE" : "PAUSE");
        EXPECT_EQ(controls.pauseDown, c.state.paused);
    }
    const RunControls hidden = runControls({false, false, false, false, true, false}, false);
    EXPECT_FALSE(hidden.run || hidden.step || hidden.pause || hidden.halt || hidden.reset);
}

TEST(ScriptViewRules, StatusTexts)
{
    EXPECT_EQ(runStateText(false, false, false, false), "Stopped");
    EXPECT_EQ(runStateText(true, true, false, true), "Running (Paused)");
    EXPECT_EQ(runStateText(true, false, true, false), "Running (Stepping)");
    EXPECT_EQ(runStateText(true, false, false, true), "Running (Auto)");
    EXPECT_EQ(runStateText(true, false, false, false), "Running (Idle)");
    EXPECT_EQ(elapsedText(0), "Elapsed Time: 00:00:00");
    EXPECT_EQ(elapsedText(3 * 3600 + 4 * 60 + 5), "Elapsed Time: 03:04:05");
}

TEST(ScriptViewRules, ThePageListGrowsToTheIndex)
{
    EXPECT_EQ(pagesNeeded(0, 0), 1);
    EXPECT_EQ(pagesNeeded(1, 0), 1);
    EXPECT_EQ(pagesNeeded(1, 3), 4);
    EXPECT_EQ(pagesNeeded(5, 2), 5);
}

TEST(ScriptViewRules, PromptNumbersAndSteps)
{
    const struct {
        int radix;
        int32_t maximum;
        int digits;
    } cases[] = {{0, 10, 9}, {1, 255, 2}, {1, 256, 4}, {2, 255, 3}, {2, 256, 6}, {3, 10, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(inputDigits(c.radix, c.maximum), c.digits) << c.radix << " " << c.maximum;
    EXPECT_EQ(inputRangeMessage(-5, 20), "Entered value out of (-5-20) range.\r\n\r\nError Code: (127)");
    EXPECT_EQ(stepTestStages(99, 1), 1);
    EXPECT_EQ(stepTestStages(1, -1), 99);
    EXPECT_EQ(stepTestStages(50, 1), 51);
    const SelectWidths design = selectWidths(7);
    EXPECT_EQ(design.combo, 81);
    EXPECT_EQ(design.dialog, 206);
    const SelectWidths ten = selectWidths(10);
    EXPECT_EQ(ten.combo, 102);
    EXPECT_EQ(ten.dialog, 227);
    EXPECT_EQ(ten.buttonLeft, 134);
    EXPECT_EQ(selectWidths(3).dialog, 206) << "never below the design width";
}

TEST(ScriptViewRules, TerminalHistoryKeepsEachStatementOnceAndWalksBothWays)
{
    TerminalHistory history;
    EXPECT_EQ(history.up(), "");
    history.add("A");
    history.add("B");
    history.add("C");
    EXPECT_EQ(history.down(), "B");
    EXPECT_EQ(history.down(), "A");
    EXPECT_EQ(history.down(), "A");
    EXPECT_EQ(history.up(), "B");
    history.add("A");
    EXPECT_EQ(history.entries().size(), 3u);
    EXPECT_EQ(history.up(), "C") << "after an entry the position is the newest";
}
