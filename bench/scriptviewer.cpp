// The script viewer loading a 5,000-line script as the main window does: the interpreter reads the
// file and announces each line, and the viewer adds a numbered node per line.
#include "script/ScriptHarness.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "forms/script/TFormScript.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LoadScriptIntoViewer(benchmark::State &state)
{
    qtTestApp();
    ScriptHarness harness(Parser::SerialScriptMode, false);
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back(i % 10 == 0 ? "REM block " + std::to_string(i)
                                    : "@A := @A + " + std::to_string(i % 7));
    const std::string path = harness.write("big.tsr", lines);
    ScriptedMessageBox boxes;
    TFormScript viewer(boxes);
    viewer.SetProcessor(harness.processor.get());
    for (auto _ : state) {
        viewer.ClearScripts();
        harness.sink->clear();
        if (!require(state, harness.processor->openScript(path), "the script did not load"))
            break;
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_SCRIPT_LINE_LOADED)
                viewer.AddScriptLine(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
        viewer.ShowLine(0, 0);
        benchmark::DoNotOptimize(viewer.nodeCount(0));
    }
    // A viewer that was told of no line had nothing to add.
    if (!state.error_occurred())
        require(state, viewer.nodeCount(0) >= static_cast<int>(lines.size()),
                "the viewer holds " + std::to_string(viewer.nodeCount(0)) + " of the script's " +
                    std::to_string(lines.size()) + " lines");
    state.SetLabel("goal: under 500 ms");
}
BENCHMARK(BM_LoadScriptIntoViewer)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
