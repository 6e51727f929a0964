// The main window's figures in this process: a mode switch with cooperative drivers (OFF -> TPR ->
// OFF on a pty to the outstation simulator), and the latency from a worker's post to its handler on
// the GUI thread under a burst of 10,000 posts. Start-up and idle cost are measured on the program
// itself in its own process (program.cpp).
#include "support/ProgramWindow.h"
#include "support/Require.h"
#include "support/SdlcOutstation.h"

#include "comms/hdlc/SccDevice.h"

#include "forms/main/TFormWarning.h"
#include "modes/ModeMachine.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One switch is OFF -> TPR (driver made, port opened, manager bound) and TPR -> OFF (run ended,
// manager unbound, driver stopped and deleted).
void BM_ModeSwitchOffTprOff(benchmark::State &state)
{
    MainWindowFixture program;
    if (!createProgramWindow(state, program))
        return;
    for (auto _ : state) {
        program.links.answers = {LinkChooser::TprSign};
        program.window->ActionF2Execute();
        program.window->FormWarning->hide();
        // A switch that stayed in OFF would be timed as a very quick one.
        if (!require(state, program.window->mode() == modeTpr, "TPR mode was not entered"))
            break;
        program.window->ActionF7Execute();
    }
    require(state, program.window->mode() == modeOff, "the window did not come back to OFF");
    state.SetLabel("goal: under 300 ms a switch");
}
BENCHMARK(BM_ModeSwitchOffTprOff)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same round through the other links: LCC (adapter opened, stations made, polling started and
// stopped) against the simulator's SDLC face, and script mode (the script's manager on the serial
// driver, no script run).
void BM_ModeSwitchOtherLinks(benchmark::State &state)
{
    const bool lcc = state.range(0) == 0;
    MainWindowFixture program;
    SdlcOutstation line(program.devices, SccDevice::defaultDeviceName);
    line.addStation(5, 2);
    if (!createProgramWindow(state, program))
        return;
    program.window->m_cobsLoaded = true;
    program.transponders.answer = TransponderChooser::Choice{2, {5}};
    for (auto _ : state) {
        program.links.answers = {lcc ? LinkChooser::LccTpr : LinkChooser::TprSign};
        lcc ? program.window->ActionF2Execute() : program.window->ActionF6Execute();
        program.window->FormWarning->hide();
        if (!require(state, program.window->mode() == (lcc ? modeLcc : modeScript),
                     "the mode was not entered"))
            break;
        program.window->ActionF7Execute();
    }
    state.SetLabel("goal: under 300 ms a switch");
}
BENCHMARK(BM_ModeSwitchOtherLinks)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("lcc0_script1")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// A worker posts 10,000 notifications as fast as it can; the GUI thread handles them. Reported:
// the median and the largest latency and how many were lost.
void BM_NotificationLatencyUnderBurst(benchmark::State &state)
{
    qtTestApp();
    constexpr int burst = 10000;
    std::vector<Clock::time_point> posted(burst);
    std::vector<double> latencyUs(burst, -1);
    int handled = 0;
    QtNotificationSink sink([&](uint32_t, intptr_t index, intptr_t, uint64_t) -> intptr_t {
        if (index >= 0 && index < burst) {
            latencyUs[index] =
                std::chrono::duration<double, std::micro>(Clock::now() - posted[index]).count();
            ++handled;
        }
        return 0;
    });
    double median = 0;
    double worst = 0;
    int lost = 0;
    for (auto _ : state) {
        handled = 0;
        std::fill(latencyUs.begin(), latencyUs.end(), -1);
        std::thread worker([&] {
            for (int i = 0; i < burst; ++i) {
                posted[i] = Clock::now();
                sink.post(WM_APP + 9, i, 0);
            }
        });
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (handled < burst && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.join();
        QCoreApplication::processEvents();
        if (!require(state, handled > 0, "no notification reached the GUI thread within 10 s"))
            break;
        std::vector<double> sorted = latencyUs;
        lost = static_cast<int>(std::count(sorted.begin(), sorted.end(), -1.0));
        std::sort(sorted.begin(), sorted.end());
        median = sorted[burst / 2];
        worst = sorted.back();
    }
    state.counters["median_us"] = median;
    state.counters["max_us"] = worst;
    state.counters["lost"] = lost;
    state.SetLabel("goal: median under 1 ms, none lost");
}
BENCHMARK(BM_NotificationLatencyUnderBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
