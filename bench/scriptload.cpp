// A 10 MB script opened from the File menu as the engineer opens one: one line of 10 MB, which is
// refused with (215), and 10 MB of short lines. Measured: the time until the window holds the
// script and its errors and the viewer has painted them, and the longest stretch of it in which
// the window handled none of its events (a zero timer ticks whenever it does).
// Goals: the one long line in no more time than the short lines; no stretch over 250 ms.
#include "support/qt/MainWindowFixture.h"

#include "forms/script/TFormScript.h"
#include "modes/ControlMatrix.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr std::size_t scriptBytes = 10u * 1000 * 1000;

void openThroughTheWindow(benchmark::State &state, const std::string &text)
{
    MainWindowFixture program;
    TFormMain &w = *program.window;
    w.FormCreate();
    w.show();
    const std::filesystem::path path = program.folder.path() / "Data" / "Script" / "big.scr";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    w.m_fileDialog = [path](const TFormMain::FileDialogRequest &) { return path.string(); };

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    qint64 worst = 0;
    for (auto _ : state) {
        ticker.start();
        clock.start();
        last = 0;
        longest = 0;
        w.m_actions[ControlMatrix::actOpenScript]->trigger();
        // The errors that the load posted, and the viewer painted with them.
        QCoreApplication::processEvents();
        w.FormScript->grab();
        longest = std::max(longest, clock.elapsed() - last);
        ticker.stop();
        worst = std::max(worst, longest);
    }
    state.counters["longest_unanswered_ms"] = static_cast<double>(worst);
}

void BM_OpenOneLineOf10MB(benchmark::State &state)
{
    openThroughTheWindow(state, "CLS " + std::string(scriptBytes - 4, 'x'));
}
BENCHMARK(BM_OpenOneLineOf10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open10MBOfShortLines(benchmark::State &state)
{
    std::string text;
    text.reserve(scriptBytes);
    for (int i = 0; text.size() < scriptBytes; ++i)
        text += i % 10 == 0 ? "REM block\r\n" : "@A := @A + " + std::to_string(i % 7) + "\r\n";
    openThroughTheWindow(state, text);
}
BENCHMARK(BM_Open10MBOfShortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
