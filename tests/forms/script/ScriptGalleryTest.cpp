/*
 * Renders each script form in a typical state and saves a screenshot of it with saveToGallery, so
 * one test covers the viewer, input, confirm, prompt, progress, selection, manual-advance,
 * test-sequence and terminal forms. A ScriptHarness feeds the viewer: opening a script posts
 * WM_SCRIPT_LINE_LOADED messages to the harness sink, and the test replays those into
 * AddScriptLine so the viewer holds the loaded lines. The DynamicStatistics singleton is destroyed
 * before and after the viewer block, so the statistics shown come from a fresh instance and none
 * of them outlive the block.
 */
#include "script/ScriptHarness.h"
#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "forms/script/TFormConfirm.h"
#include "forms/script/TFormInput.h"
#include "forms/script/TFormManualAdvance.h"
#include "forms/script/TFormProgress.h"
#include "forms/script/TFormPrompt.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormSelect.h"
#include "forms/script/TFormTerminal.h"
#include "forms/script/TFormTestSequence.h"
#include "statistics/DynamicStatistics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

TEST(ScriptGallery, TheViewerThePromptsAndTheTerminal)
{
    qtTestApp();
    ScriptHarness harness(Parser::SerialScriptMode, false);
    DynamicStatistics::destroyInstance();
    ScriptedMessageBox boxes;
    {
        TFormScript viewer(boxes);
        viewer.SetProcessor(harness.processor.get());
        harness.write("helper.tsr", {"REM helper", "@C := 3"});
        // Clearing the sink after the helper is written leaves only the messages posted by open
        // for the replay loop below.
        harness.sink->clear();
        ASSERT_TRUE(harness.open({"REM gallery", "DEFINECOUNTER \"PASSES\"", "", "@A := 1",
                                  "CALLSCRIPT \"helper.tsr\"", "DISPLAY \"done\""}));
        // Each loaded-line message carries, in wParam and lParam, the two values that
        // AddScriptLine takes.
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_SCRIPT_LINE_LOADED)
                viewer.AddScriptLine(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        viewer.ToggleBreakpointAt(0, 3);
        viewer.ToggleBreakpointAt(0, 2);
        viewer.ShowLine(0, 1);
        viewer.ShowStatement(0, 1);
        viewer.UpdateVariables();
        DynamicStatistics::getInstance()->defineStat("GOOD");
        viewer.SetStatus("main.scr", "Stopped", "Elapsed Time: 00:00:00");
        viewer.AddSyntaxError(0, 2, "[Syntax Exception] main.scr: example at line 3");
        EXPECT_TRUE(saveToGallery(viewer, QStringLiteral("script_viewer")));
        // The second screenshot is taken after the debug page control switches tab and the dynamic
        // statistics are refreshed, so it includes the GOOD stat defined above.
        viewer.PageControlScriptDebug->setCurrentIndex(5);
        viewer.UpdateDynamicStats();
        EXPECT_TRUE(saveToGallery(viewer, QStringLiteral("script_viewer_stats")));
    }
    DynamicStatistics::destroyInstance();

    TFormInput input(boxes);
    input.PrepareNumber(1, "Enter the sign's test code (hexadecimal)", 0, 255, 0x1f, 0);
    EXPECT_TRUE(saveToGallery(input, QStringLiteral("script_input_number")));
    input.Prepare("NAME", "operator", "Enter your name", 0);
    EXPECT_TRUE(saveToGallery(input, QStringLiteral("script_input_field")));
    TFormConfirm confirm;
    confirm.Prepare("Is the sign showing the aspect?", 1, 0);
    EXPECT_TRUE(saveToGallery(confirm, QStringLiteral("script_confirm")));
    TFormPrompt prompt;
    prompt.Prepare("Cover the sign and press OK", 0);
    EXPECT_TRUE(saveToGallery(prompt, QStringLiteral("script_prompt")));
    TFormProgress progress;
    progress.SetProgress("Testing all aspects", "Aspect 3 of 8", true, 40);
    EXPECT_TRUE(saveToGallery(progress, QStringLiteral("script_progress")));
    TFormSelect select;
    select.SetCaption("Select Test Parameter");
    for (const char *item : {"0x00 TEST 1", "0x01 END TEST 2", "0x02 START TEST 2", "0x03 INCREMENT TEST 2"})
        select.AddItem(item);
    // The auto-result check box is hidden after Reset, as the prompts test shows, so it is shown
    // here to appear in the screenshot.
    select.CheckBoxAutoResult->show();
    select.ComboBoxSelection->move(8, 20);
    EXPECT_TRUE(saveToGallery(select, QStringLiteral("script_select")));
    TFormManualAdvance advance;
    EXPECT_TRUE(saveToGallery(advance, QStringLiteral("script_manual_advance")));
    TFormTestSequence stages;
    EXPECT_TRUE(saveToGallery(stages, QStringLiteral("script_test_sequence")));
    TFormTerminal terminal;
    terminal.AddDebugLine("> DISPLAY \"hello\"");
    terminal.AddDebugLine("[Message] TERMINAL: hello");
    terminal.AddDebugLine("[Syntax Exception] TERMINAL: (201) unknown statement");
    EXPECT_TRUE(saveToGallery(terminal, QStringLiteral("script_terminal")));
}
