// The program as the user runs it: the built quarnel in its own process on the X display of the
// benchmark (scripts/bench gives it one under Xvfb), beside an empty Qt Widgets program that is
// the floor of every figure, measured in the same run. Start-up is timed from the exec call to the
// moments the display maps the splash, unmaps it after its last pause and maps the ready main
// window; idle cost is each process's CPU time and its threads' wake-ups over the same minute, with
// the machine's load beside it.
#include "support/BenchFolder.h"
#include "support/IpOutstation.h"
#include "support/ProgramRun.h"
#include "support/Require.h"
#include "support/XDisplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
        problem = runtime.problem();
        if (problem.empty())
            problem = ProgramRun::copyProgramFolder(QUARNEL_BIN_DIR, folder.path());
        if (problem.empty() && !settings.empty()) {
            const std::filesystem::path path = folder.path() / "quarnel.ini";
            std::ofstream ini(path, std::ios::binary | std::ios::trunc);
            ini << settings;
            ini.close();
            if (!ini)
                problem = "cannot write " + path.string();
        }
    }
    std::string program() const { return (folder.path() / "quarnel").string(); }
    std::vector<std::string> environment() const
    {
        std::vector<std::string> result = runtime.environment();
        result.push_back("QT_QPA_PLATFORM=xcb");
        return result;
    }
    // Where the program's standard error goes.
    std::string errorFile() const { return (folder.path() / "stderr.txt").string(); }

    TempProgramFolder folder;
    RuntimeFolder runtime;
    // Why the folder is not ready; empty when it is.
    std::string problem;
};

// The program's next window change that the test accepts, waiting until the deadline; none, and
// at once, when the program has ended.
template <typename Accept>
std::optional<XDisplay::Change> waitForWindow(XDisplay &display, ProgramRun &run, Clock::time_point deadline,
                                              Accept accept)
{
    for (;;) {
        const auto slice = std::min(deadline, Clock::now() + std::chrono::seconds(1));
        if (std::optional<XDisplay::Change> change = display.waitFor(run.pid, slice, accept))
            return change;
        if (Clock::now() >= deadline || !run.running())
            return std::nullopt;
    }
}

// The empty program's environment: its own runtime and home folder, as the program has.
std::vector<std::string> emptyEnvironment(const RuntimeFolder &runtime)
{
    std::vector<std::string> result = runtime.environment();
    result.push_back("QT_QPA_PLATFORM=xcb");
    return result;
}

// Starts the empty program: when its window came on screen, or none, with failure saying why.
std::optional<Clock::time_point> startEmpty(XDisplay &display, ProgramRun &empty,
                                            const RuntimeFolder &runtime, std::string &failure)
{
    if (!runtime.made()) {
        failure = runtime.problem();
        return std::nullopt;
    }
    if (!empty.start(emptyProgram(), emptyEnvironment(runtime), runtime.path() + "/stderr.txt")) {
        failure = empty.startError;
        return std::nullopt;
    }
    if (const auto mapped = waitForWindow(display, empty, empty.started + std::chrono::seconds(startSeconds),
                                          [](const XDisplay::Change &c) { return c.mapped; }))
        return mapped->at;
    failure = "no window within " + std::to_string(startSeconds) + " s of exec" + empty.account();
    return std::nullopt;
}

// The empty program's window mapped, from exec; -1, with failure saying why, when it never came.
double emptyProgramWindowMs(XDisplay &display, std::string &failure)
{
    RuntimeFolder runtime;
    ProgramRun empty;
    const auto mapped = startEmpty(display, empty, runtime, failure);
    return mapped ? ms(empty.started, *mapped) : -1;
}

struct StartUp {
    double splashMs = -1;     // exec to the splash on screen
    double splashGoneMs = -1; // exec to the splash taken down after its last pause
    double readyMs = -1;      // exec to the main window on screen
    uint32_t window = 0;
    std::string failure; // why there is no ready window
};

// Starts the program and follows its windows until the main window is on screen.
StartUp startProgram(XDisplay &display, ProgramRun &run, const Installed &installed)
{
    StartUp result;
    if (!run.start(installed.program(), installed.environment(), installed.errorFile())) {
        result.failure = run.startError;
        return result;
    }
    const auto deadline = run.started + std::chrono::seconds(startSeconds);
    const std::string within = " within " + std::to_string(startSeconds) + " s of exec";
    const auto splash =
        waitForWindow(display, run, deadline, [](const XDisplay::Change &c) { return c.mapped; });
    if (!splash) {
        result.failure = "no window of the program came up" + within + run.account();
        return result;
    }
    result.splashMs = ms(run.started, splash->at);
    const auto gone = waitForWindow(display, run, deadline, [&](const XDisplay::Change &c) {
        return !c.mapped && c.window == splash->window;
    });
    if (!gone) {
        // A box in the splash's place stays until it is answered.
        result.failure = "its first window (\"" + splash->title + "\") was not taken down" + within +
                         ", as the splash is" + run.account();
        return result;
    }
    result.splashGoneMs = ms(run.started, gone->at);
    const auto ready = waitForWindow(display, run, deadline, [&](const XDisplay::Change &c) {
        return c.mapped && c.window != splash->window;
    });
    if (!ready) {
        result.failure = "no window came after the splash" + within + run.account();
        return result;
    }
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
    if (!require(state, display.ok(), XDisplay::missingText))
        return;
    if (!requireTemporaryFolder(state))
        return;
    Installed installed;
    if (!require(state, installed.problem.empty(), installed.problem))
        return;
    std::vector<double> splash, ready, afterSplash, work, empty, overFloor, loads;
    for (auto _ : state) {
        loads.push_back(loadAverage());
        std::string failure;
        empty.push_back(emptyProgramWindowMs(display, failure));
        if (!require(state, empty.back() >= 0, "the empty program's window did not come up: " + failure))
            return;
        ProgramRun run;
        const StartUp up = startProgram(display, run, installed);
        run.stop();
        if (!require(state, up.readyMs >= 0, "the main window did not come up: " + up.failure))
            return;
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
    std::string failure; // why there are no figures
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
    // A process that ended has no more wake-ups or CPU time to count: its figures would flatter it.
    if (!program.running()) {
        idle.failure = "the program ended in the idle minute" + program.account();
        return idle;
    }
    if (!empty.running()) {
        idle.failure = "the empty program ended in the idle minute" + empty.account();
        return idle;
    }
    if (programBefore < 0 || programAfter < 0 || emptyBefore < 0 || emptyAfter < 0) {
        idle.failure = "a process's CPU time could not be read";
        return idle;
    }
    idle.programPercent = 100.0 * (programAfter - programBefore) / wallNs;
    idle.floorPercent = 100.0 * (emptyAfter - emptyBefore) / wallNs;
    idle.programWakeups = programWakeups.total() * 1e9 / wallNs;
    idle.floorWakeups = emptyWakeups.total() * 1e9 / wallNs;
    return idle;
}

// The program and the empty program, both up side by side.
struct SideBySide {
    // False when a window did not come up (the benchmark is then skipped with that error).
    bool start(benchmark::State &state, XDisplay &display, const Installed &installed)
    {
        up = startProgram(display, program, installed);
        if (!require(state, up.readyMs >= 0, "the main window did not come up: " + up.failure))
            return false;
        std::string failure;
        const bool started = startEmpty(display, empty, emptyRuntime, failure).has_value();
        return require(state, started, "the empty program's window did not come up: " + failure);
    }

    RuntimeFolder emptyRuntime;
    ProgramRun program;
    ProgramRun empty;
    StartUp up;
};

// The figures, or the error when there are none.
void report(benchmark::State &state, const std::string &mode, const Idle &idle, double load)
{
    if (!require(state, idle.failure.empty(), idle.failure))
        return;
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
    if (!require(state, display.ok(), XDisplay::missingText))
        return;
    if (!requireTemporaryFolder(state))
        return;
    Installed installed;
    if (!require(state, installed.problem.empty(), installed.problem))
        return;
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
// asked, Return in the link question, and a key to close the mode's warning. Empty when the warning
// came and went; else what did not happen.
std::string chooseLinkByKeys(XDisplay &display, ProgramRun &program, uint32_t mainWindow, int ups)
{
    const auto deadline = Clock::now() + std::chrono::seconds(startSeconds);
    const std::string within = " within " + std::to_string(startSeconds) + " s";
    const auto mappedNew = [&](const XDisplay::Change &c) { return c.mapped && c.window != mainWindow; };
    const auto press = [&](uint32_t window, uint32_t key, const char *name) {
        return display.pressKey(window, key) ? std::string()
                                             : std::string("the display's keyboard has no ") + name + " key";
    };
    display.focus(mainWindow);
    if (std::string why = press(mainWindow, keyF2, "F2"); !why.empty())
        return why;
    const auto question = waitForWindow(display, program, deadline, mappedNew);
    if (!question)
        return "no link question came on F2" + within + program.account();
    for (int i = 0; i < ups; ++i)
        if (std::string why = press(question->window, keyUp, "Up"); !why.empty())
            return why;
    if (std::string why = press(question->window, keyReturn, "Return"); !why.empty())
        return why;
    const auto warning = waitForWindow(display, program, deadline, mappedNew);
    if (!warning)
        return "no warning came on choosing the link" + within + program.account();
    if (std::string why = press(warning->window, keyEscape, "Escape"); !why.empty())
        return why;
    if (!waitForWindow(display, program, deadline,
                       [&](const XDisplay::Change &c) { return !c.mapped && c.window == warning->window; }))
        return "the mode's warning did not go on Escape" + within + program.account();
    return {};
}

// TPR mode entered by its keys (the question ticks the IP link for a program whose window shows IP;
// Up moves the tick to the transponder link above it), the port open on a line with no traffic and
// no broadcasts due.
void BM_IdleTprMode(benchmark::State &state)
{
    XDisplay display;
    if (!require(state, display.ok(), XDisplay::missingText))
        return;
    QuietLine line;
    if (!requireTemporaryFolder(state))
        return;
    Installed installed("[Serial]\nPort=7\nCommsMode=RS485\nBaudRate=9600\n"
                        "[Broadcasts]\nFlasherSyncBroadcast=off\nLuminanceBroadcast=off\n"
                        "[Ports]\nCOM7=" +
                        line.path + "\n");
    if (!require(state, !line.path.empty(), "cannot open a pty for the quiet line"))
        return;
    if (!require(state, installed.problem.empty(), installed.problem))
        return;
    for (auto _ : state) {
        const double load = loadAverage();
        SideBySide runs;
        if (!runs.start(state, display, installed))
            return;
        if (const std::string why = chooseLinkByKeys(display, runs.program, runs.up.window, 1);
            !require(state, why.empty(), "TPR mode was not entered by its keys: " + why))
            return;
        if (!require(state, holdsFile(runs.program.pid, line.path), [&] {
                return "the program entered a mode that does not hold the quiet line" +
                       runs.program.account();
            }))
            return;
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
    if (!require(state, display.ok(), XDisplay::missingText))
        return;
    MulticastListener group;
    if (!require(state, group.isOpen(), "cannot join the broadcasts' group (run inside a network namespace)"))
        return;
    if (!requireTemporaryFolder(state))
        return;
    Installed installed;
    if (!require(state, installed.problem.empty(), installed.problem))
        return;
    for (auto _ : state) {
        const double load = loadAverage();
        SideBySide runs;
        if (!runs.start(state, display, installed))
            return;
        if (const std::string why = chooseLinkByKeys(display, runs.program, runs.up.window, 0);
            !require(state, why.empty(), "IP mode was not entered by its keys: " + why))
            return;
        const Idle idle = measureIdle(runs.program, runs.empty);
        if (!require(state, idle.failure.empty(), idle.failure) ||
            !require(state, !group.datagrams().empty(),
                     "no broadcast within the minute: the program was not in IP mode"))
            return;
        report(state, "ip_mode", idle, load);
        state.counters["broadcasts_heard"] = static_cast<double>(group.datagrams().size());
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel(idleGoal);
}
BENCHMARK(BM_IdleIpMode)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
