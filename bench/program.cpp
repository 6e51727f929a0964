// The program as the user runs it: the built quarnel in its own process on the X display of the
// benchmark (scripts/bench gives it one under Xvfb), beside an empty Qt Widgets program that is
// the floor of every figure, measured in the same run. Start-up is timed from the exec call to the
// moments the display maps the splash, unmaps it after its last pause and maps the ready main
// window; idle cost is each process's CPU time and its threads' wake-ups over the same minute, with
// the machine's load beside it.
#include "support/IpOutstation.h"
#include "support/ProgramRun.h"
#include "support/XDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int startSeconds = 30;
// The splash's own pauses: 45 meter steps of 10 ms, then "Ready" for 1500 ms.
constexpr double splashPausesMs = 45 * 10 + 1500;
constexpr int settleSeconds = 3;
constexpr int idleSeconds = 60;
// The start-up goal: the work beyond the splash's pauses at most this many times the empty
// program's time to map its window.
constexpr double startUpGoalOverFloor = 1.5;

// X key symbols.
constexpr uint32_t keyF2 = 0xFFBF;
constexpr uint32_t keyReturn = 0xFF0D;
constexpr uint32_t keyEscape = 0xFF1B;
constexpr uint32_t keyUp = 0xFF52;

double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double loadAverage()
{
    double load[1] = {-1};
    ::getloadavg(load, 1);
    return load[0];
}

std::string emptyProgram()
{
    return std::string(QUARNEL_FLOOR_DIR) + "/bench_empty_window";
}

// The program folder the user's copy would have, with the settings the run needs.
class Installed {
public:
    explicit Installed(const std::string &settings = {})
    {
        ProgramRun::copyProgramFolder(QUARNEL_BIN_DIR, folder.path());
        if (!settings.empty()) {
            std::ofstream ini(folder.path() / "quarnel.ini", std::ios::binary | std::ios::trunc);
            ini << settings;
        }
    }
    std::string program() const { return (folder.path() / "quarnel").string(); }
    std::vector<std::string> environment() const
    {
        std::vector<std::string> result = runtime.environment();
        result.push_back("QT_QPA_PLATFORM=xcb");
        return result;
    }

    TempProgramFolder folder;
    RuntimeFolder runtime;
};

bool haveDisplay(benchmark::State &state, const XDisplay &display)
{
    if (display.ok())
        return true;
    state.SkipWithError("needs an X display (scripts/bench runs the window benchmarks under Xvfb)");
    return false;
}

// The empty program's environment: its own runtime and home folder, as the program has.
std::vector<std::string> emptyEnvironment(const RuntimeFolder &runtime)
{
    std::vector<std::string> result = runtime.environment();
    result.push_back("QT_QPA_PLATFORM=xcb");
    return result;
}

// The empty program's window mapped, from exec; -1 when it never came.
double emptyProgramWindowMs(XDisplay &display)
{
    ProgramRun empty;
    RuntimeFolder runtime;
    if (!empty.start(emptyProgram(), emptyEnvironment(runtime)))
        return -1;
    const auto mapped = display.waitFor(empty.pid, empty.started + std::chrono::seconds(startSeconds),
                                        [](const XDisplay::Change &c) { return c.mapped; });
    return mapped ? ms(empty.started, mapped->at) : -1;
}

struct StartUp {
    double splashMs = -1;     // exec to the splash on screen
    double splashGoneMs = -1; // exec to the splash taken down after its last pause
    double readyMs = -1;      // exec to the main window on screen
    uint32_t window = 0;
};

// Starts the program and follows its windows until the main window is on screen.
StartUp startProgram(XDisplay &display, ProgramRun &run, const Installed &installed)
{
    StartUp result;
    if (!run.start(installed.program(), installed.environment()))
        return result;
    const auto deadline = run.started + std::chrono::seconds(startSeconds);
    const auto splash =
        display.waitFor(run.pid, deadline, [](const XDisplay::Change &c) { return c.mapped; });
    if (!splash)
        return result;
    result.splashMs = ms(run.started, splash->at);
    const auto gone = display.waitFor(run.pid, deadline, [&](const XDisplay::Change &c) {
        return !c.mapped && c.window == splash->window;
    });
    if (!gone)
        return result;
    result.splashGoneMs = ms(run.started, gone->at);
    const auto ready = display.waitFor(
        run.pid, deadline, [&](const XDisplay::Change &c) { return c.mapped && c.window != splash->window; });
    if (!ready)
        return result;
    result.readyMs = ms(run.started, ready->at);
    result.window = ready->window;
    return result;
}

// Start-up as the user waits for it, from the exec call: the splash on screen, the ready main
// window after the splash's last pause, and the empty program's window beside it, each the median
// of the runs. work_beyond_pauses: the whole wait less the splash's own pauses; work_over_floor:
// that over the empty program's time to map in the same run.
void BM_StartUpToReadyWindow(benchmark::State &state)
{
    XDisplay display;
    if (!haveDisplay(state, display))
        return;
    Installed installed;
    std::vector<double> splash, ready, afterSplash, work, empty, overFloor, loads;
    for (auto _ : state) {
        loads.push_back(loadAverage());
        empty.push_back(emptyProgramWindowMs(display));
        ProgramRun run;
        const StartUp up = startProgram(display, run, installed);
        run.stop();
        if (up.readyMs < 0) {
            state.SkipWithError("the main window did not come up");
            return;
        }
        splash.push_back(up.splashMs);
        ready.push_back(up.readyMs);
        afterSplash.push_back(up.readyMs - up.splashGoneMs);
        work.push_back(up.readyMs - splashPausesMs);
        if (empty.back() > 0)
            overFloor.push_back(work.back() / empty.back());
        state.SetIterationTime(up.readyMs / 1000);
    }
    state.counters["splash_on_screen_ms"] = median(splash);
    state.counters["ready_ms"] = median(ready);
    state.counters["ready_after_splash_ms"] = median(afterSplash);
    state.counters["work_beyond_pauses_ms"] = median(work);
    state.counters["floor_empty_window_ms"] = median(empty);
    state.counters["work_over_floor"] = median(overFloor);
    state.counters["load_1min"] = median(loads);
    state.SetLabel("goal: work_over_floor at most " + std::to_string(startUpGoalOverFloor).substr(0, 3) +
                   "; splash within 500 ms of exec, ready window within 500 ms of the splash's end "
                   "(medians)");
}
BENCHMARK(BM_StartUpToReadyWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

// The program and the empty program idle side by side over the same seconds: CPU % of a core, from
// each process's CPU clock (threads that end meanwhile keep their part), and wake-ups a second, from
// each thread's voluntary context switches read once a second (a thread that ends in the window
// loses its last second).
struct Idle {
    double programPercent = -1;
    double floorPercent = -1;
    double programWakeups = -1;
    double floorWakeups = -1;
};

class WakeupCount {
public:
    explicit WakeupCount(const ProgramRun &run) : m_run(run), m_first(run.threadWakeups()), m_last(m_first) {}

    void read()
    {
        for (const auto &[tid, count] : m_run.threadWakeups())
            m_last[tid] = count;
    }

    // Wake-ups since the first reading; a thread born since counts from its start.
    double total() const
    {
        double sum = 0;
        for (const auto &[tid, count] : m_last) {
            const auto first = m_first.find(tid);
            sum += static_cast<double>(count - (first == m_first.end() ? 0 : first->second));
        }
        return sum;
    }

private:
    const ProgramRun &m_run;
    std::map<int, uint64_t> m_first;
    std::map<int, uint64_t> m_last;
};

Idle measureIdle(ProgramRun &program, ProgramRun &empty)
{
    std::this_thread::sleep_for(std::chrono::seconds(settleSeconds));
    const double programBefore = program.cpuNs();
    const double emptyBefore = empty.cpuNs();
    WakeupCount programWakeups(program), emptyWakeups(empty);
    const auto start = Clock::now();
    for (int second = 0; second < idleSeconds; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second + 1));
        programWakeups.read();
        emptyWakeups.read();
    }
    const double programAfter = program.cpuNs();
    const double emptyAfter = empty.cpuNs();
    const double wallNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    Idle idle;
    idle.programPercent = 100.0 * (programAfter - programBefore) / wallNs;
    idle.floorPercent = 100.0 * (emptyAfter - emptyBefore) / wallNs;
    idle.programWakeups = programWakeups.total() * 1e9 / wallNs;
    idle.floorWakeups = emptyWakeups.total() * 1e9 / wallNs;
    return idle;
}

bool startEmpty(XDisplay &display, ProgramRun &empty, const RuntimeFolder &runtime)
{
    return empty.start(emptyProgram(), emptyEnvironment(runtime)) &&
           display.waitFor(empty.pid, empty.started + std::chrono::seconds(startSeconds),
                           [](const XDisplay::Change &c) { return c.mapped; });
}

// The program and the empty program, both up side by side.
struct SideBySide {
    // False when a window did not come up (the benchmark is then skipped with that error).
    bool start(benchmark::State &state, XDisplay &display, const Installed &installed)
    {
        up = startProgram(display, program, installed);
        if (up.readyMs >= 0 && startEmpty(display, empty, emptyRuntime))
            return true;
        state.SkipWithError("a window did not come up");
        return false;
    }

    ProgramRun program;
    ProgramRun empty;
    RuntimeFolder emptyRuntime;
    StartUp up;
};

void report(benchmark::State &state, const std::string &mode, const Idle &idle, double load)
{
    state.counters[mode + "_cpu_percent"] = idle.programPercent;
    state.counters[mode + "_wakeups_per_s"] = idle.programWakeups;
    state.counters["floor_empty_program_cpu_percent"] = idle.floorPercent;
    state.counters["floor_empty_program_wakeups_per_s"] = idle.floorWakeups;
    state.counters["load_1min"] = load;
}

constexpr const char *idleGoal = "goal: 0.05 % of a core at most, 2 wake-ups a second at most (the empty "
                                 "program's floor beside it)";

// OFF mode with nothing configured and no other window open.
void BM_IdleOffMode(benchmark::State &state)
{
    XDisplay display;
    if (!haveDisplay(state, display))
        return;
    Installed installed;
    for (auto _ : state) {
        const double load = loadAverage();
        SideBySide runs;
        if (!runs.start(state, display, installed))
            return;
        report(state, "off_mode", measureIdle(runs.program, runs.empty), load);
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel(idleGoal);
}
BENCHMARK(BM_IdleOffMode)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A pty whose far end nobody answers: the serial port of TPR mode on a quiet line.
class QuietLine {
public:
    QuietLine()
    {
        std::array<char, 128> name{};
        int slave = -1;
        if (::openpty(&m_master, &slave, name.data(), nullptr, nullptr) != 0)
            return;
        // Only the program opens the line; the far end is not handed to it.
        ::close(slave);
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        path = name.data();
    }
    ~QuietLine()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    std::string path;

private:
    int m_master = -1;
};

// Whether the process has the file open (the serial mode's port).
bool holdsFile(pid_t pid, const std::string &path)
{
    std::error_code ec;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code readEc;
        if (std::filesystem::read_symlink(it->path(), readEc) == path)
            return true;
    }
    return false;
}

// A link chosen by the keys a user presses: F2, Up (moves the tick to the link above) as often as
// asked, Return in the link question, and a key to close the mode's warning. True when the warning
// came and went.
bool chooseLinkByKeys(XDisplay &display, const ProgramRun &program, uint32_t mainWindow, int ups)
{
    const auto deadline = Clock::now() + std::chrono::seconds(startSeconds);
    const auto mappedNew = [&](const XDisplay::Change &c) { return c.mapped && c.window != mainWindow; };
    display.focus(mainWindow);
    display.pressKey(mainWindow, keyF2);
    const auto question = display.waitFor(program.pid, deadline, mappedNew);
    if (!question)
        return false;
    for (int i = 0; i < ups; ++i)
        display.pressKey(question->window, keyUp);
    display.pressKey(question->window, keyReturn);
    const auto warning = display.waitFor(program.pid, deadline, mappedNew);
    if (!warning)
        return false;
    display.pressKey(warning->window, keyEscape);
    return display
        .waitFor(program.pid, deadline,
                 [&](const XDisplay::Change &c) { return !c.mapped && c.window == warning->window; })
        .has_value();
}

// TPR mode entered by its keys (the question ticks the IP link for a program whose window shows IP;
// Up moves the tick to the transponder link above it), the port open on a line with no traffic and
// no broadcasts due.
void BM_IdleTprMode(benchmark::State &state)
{
    XDisplay display;
    if (!haveDisplay(state, display))
        return;
    QuietLine line;
    Installed installed("[Serial]\nPort=7\nCommsMode=RS485\nBaudRate=9600\n"
                        "[Broadcasts]\nFlasherSyncBroadcast=off\nLuminanceBroadcast=off\n"
                        "[Ports]\nCOM7=" +
                        line.path + "\n");
    for (auto _ : state) {
        const double load = loadAverage();
        SideBySide runs;
        if (!runs.start(state, display, installed))
            return;
        if (!chooseLinkByKeys(display, runs.program, runs.up.window, 1)) {
            state.SkipWithError("TPR mode was not entered by its keys");
            return;
        }
        if (!holdsFile(runs.program.pid, line.path)) {
            state.SkipWithError("the program entered a mode that does not hold the quiet line");
            return;
        }
        report(state, "tpr_mode", measureIdle(runs.program, runs.empty), load);
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel(idleGoal);
}
BENCHMARK(BM_IdleTprMode)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// IP mode entered by its keys (the link question ticks the IP link) with nothing configured: no IP
// device, the broadcasts at their defaults (the flasher synchronisation every 60 s by multicast).
// The group's datagram, heard by the end of the minute, shows that the mode ran throughout and that
// the broadcaster, asleep between broadcasts, still sent on time. Run inside a private network
// namespace (scripts/bench does), where the group stays on loopback.
void BM_IdleIpMode(benchmark::State &state)
{
    XDisplay display;
    if (!haveDisplay(state, display))
        return;
    MulticastListener group;
    if (!group.isOpen()) {
        state.SkipWithError("cannot join the broadcasts' group (run inside a network namespace)");
        return;
    }
    Installed installed;
    for (auto _ : state) {
        const double load = loadAverage();
        SideBySide runs;
        if (!runs.start(state, display, installed))
            return;
        if (!chooseLinkByKeys(display, runs.program, runs.up.window, 0)) {
            state.SkipWithError("IP mode was not entered by its keys");
            return;
        }
        const Idle idle = measureIdle(runs.program, runs.empty);
        if (group.datagrams().empty()) {
            state.SkipWithError("no broadcast within the minute: the program was not in IP mode");
            return;
        }
        report(state, "ip_mode", idle, load);
        state.counters["broadcasts_heard"] = static_cast<double>(group.datagrams().size());
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel(idleGoal);
}
BENCHMARK(BM_IdleIpMode)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
