// The main window's log list: a replay delivering 5,000 entries a second into the list, with the
// longest gap between two turns of the GUI thread's event loop (a stall the engineer would see),
// and a refill of the list from a history of 2,000 entries (what every filter change costs).
#include "support/ProgramWindow.h"
#include "support/Require.h"

#include "core/log/LogFolder.h"
#include "core/log/Logger.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QListView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Five records in each millisecond: at real time the replayer delivers 5,000 a second. Empty when
// the file could not be written.
std::string writeBurstLog(int records)
{
    std::error_code error;
    std::filesystem::create_directories(LogFolder::path(), error);
    const std::string path = LogFolder::path() + "/5BYTE_bench(1).LOG";
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < records; ++i) {
        const int ms = i / 5;
        char line[80];
        const bool tx = i % 2 == 0;
        std::snprintf(line, sizeof line, "10:%02d:%02d.%03d %s 09 %s 00 00 %s OK\n", ms / 60000,
                      ms / 1000 % 60, ms % 1000, tx ? "TX" : "RX", tx ? "22" : "23", tx ? "2B" : "2A");
        file << line;
    }
    file.close();
    return file ? path : std::string();
}

void BM_LogListDuringReplay5000PerSecond(benchmark::State &state)
{
    constexpr int records = 10000;
    MainWindowFixture program;
    if (!createProgramWindow(state, program))
        return;
    TFormMain &w = *program.window;
    const std::string path = writeBurstLog(records);
    if (!require(state, !path.empty(), "cannot write a record file in " + LogFolder::path()))
        return;
    // The window's first paint is not part of the figure.
    const Clock::time_point settled = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < settled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    double worstGapMs = 0;
    double rate = 0;
    std::vector<double> gaps;
    for (auto _ : state) {
        w.OpenLogDialog = [&](const std::string &) { return path; };
        w.ActionFileOpenLog->trigger();
        // Each turn of the loop restarts a zero timer; the gap between two of its ticks is a turn.
        QTimer turns;
        turns.setInterval(0);
        Clock::time_point last = Clock::now();
        double worst = 0;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            const double gap = std::chrono::duration<double, std::milli>(now - last).count();
            gaps.push_back(gap);
            worst = std::max(worst, gap);
            last = now;
        });
        const uint64_t loggedBefore = w.logger().getEntryCount();
        const Clock::time_point start = Clock::now();
        w.ActionReplayPlay->trigger();
        last = Clock::now();
        turns.start();
        const Clock::time_point end = start + std::chrono::seconds(20);
        while (w.m_replaying && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        turns.stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!require(state, !w.m_replaying, "the replay did not end"))
            break;
        // A replay that stopped short would give a rate of the records it never delivered.
        const uint64_t logged = w.logger().getEntryCount() - loggedBefore;
        if (!require(state, logged >= records, [&] {
                return "the replay delivered " + std::to_string(logged) + " of " + std::to_string(records) +
                       " records";
            }))
            break;
        worstGapMs = std::max(worstGapMs, worst);
        rate = records / seconds;
        QCoreApplication::processEvents();
    }
    state.counters["entries_per_s"] = rate;
    state.counters["max_gap_ms"] = worstGapMs;
    // How often the limit was passed: on a busy machine the scheduler alone can take a turn away.
    state.counters["gaps_over_50ms"] =
        static_cast<double>(std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; }));
    state.counters["lines"] = w.ListBoxLogger->model()->rowCount();
    state.SetLabel("goal: no GUI stall over 50 ms");
}
BENCHMARK(BM_LogListDuringReplay5000PerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

// A history of 2,000 entries refilled into the list through the filters, with the list's update.
void BM_LogListRefill2000(benchmark::State &state)
{
    MainWindowFixture program;
    if (!createProgramWindow(state, program))
        return;
    TFormMain &w = *program.window;
    const std::string path = writeBurstLog(static_cast<int>(Logger::maxHistory));
    if (!require(state, !path.empty(), "cannot write a record file in " + LogFolder::path()))
        return;
    w.OpenLogDialog = [&](const std::string &) { return path; };
    w.ActionFileOpenLog->trigger();
    w.ActionReplayPlay->trigger();
    const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
    while (w.m_replaying && Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    if (!require(state, w.logger().getHistory().size() == Logger::maxHistory, "the history is not full"))
        return;
    for (auto _ : state) {
        w.ActionRefreshLogs->trigger();
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = w.ListBoxLogger->model()->rowCount();
    state.SetLabel("goal: under 100 ms");
}
BENCHMARK(BM_LogListRefill2000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
