// An IP peer that floods the main window: IP basic control with the status window showing the
// device, while the device sends valid Status Replies at a fixed rate (10,000 frames a second by
// default) for a while and then stops. Measured: how long a key posted to the main window waits
// before the window has it (worst and 99th percentile, during the flood and after it; the key is
// pressed through the X display, as a user presses it, and timed to its arrival at the program's
// event handling), how far the
// process's memory rises above its idle figure, the frames the peer sent, the log's entries and
// the statistics' count of received frames. Goals: a key within 100 ms, memory within 50 MB of
// idle, the log and the statistics counting every frame. Run inside a private network namespace, on
// an X display (scripts/bench gives it one under Xvfb).
#include "support/HalvernFrames.h"
#include "support/IpOutstation.h"
#include "support/LinkSite.h"
#include "support/qt/MainWindowFixture.h"

#include "support/ProgramWindow.h"
#include "support/Require.h"
#include "support/XDisplay.h"

#include "core/log/Logger.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "forms/main/TFormWarning.h"
#include "forms/status/TFormStatus.h"
#include "modes/ControlMatrix.h"
#include "modes/ModeMachine.h"
#include "statistics/CommsStatistics.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int floodSeconds = 20;
constexpr int afterSeconds = 10;
constexpr int probeIntervalMs = 100;
// A key no window of the program uses, as Qt and as the X display name it.
constexpr int probeKey = Qt::Key_ScrollLock;
constexpr uint32_t probeKeySym = 0xFF14;
constexpr const char *goal = "goal: a key within 100 ms (key_worst_ms_*), memory within 50 MB of idle "
                             "(rss_rise_MB), the log and the statistics counting every frame sent";

// The window benchmarks' application is made on first use; here it is to be on the X display, when
// there is one to reach (Qt ends a program at once that it cannot connect to a display for; the
// benchmark then reports that it has none).
const bool onDisplay = [] {
    const XDisplay display(false);
    if (display.ok())
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    return display.ok();
}();

long rssKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Notes when each probe key reaches the program's event handling, whichever of its objects gets it
// first (keys arrive in the order they were pressed, so the n-th answer is that of the n-th key).
class KeyProbe : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == probeKey) {
            const auto now = Clock::now();
            std::lock_guard<std::mutex> lock(mutex);
            answered.push_back(now);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    std::mutex mutex;
    std::vector<Clock::time_point> posted;
    std::vector<Clock::time_point> answered;
};

struct Latencies {
    double worstMs = 0;
    double p99Ms = 0;
    int unanswered = 0;
};

// The waits of the probes posted from `from` to `to`; a probe not answered counts as waiting
// until `until`.
Latencies waits(KeyProbe &probe, Clock::time_point from, Clock::time_point to, Clock::time_point until)
{
    std::lock_guard<std::mutex> lock(probe.mutex);
    std::vector<double> ms;
    Latencies result;
    for (std::size_t i = 0; i < probe.posted.size(); ++i) {
        if (probe.posted[i] < from || probe.posted[i] >= to)
            continue;
        const Clock::time_point end = i < probe.answered.size() ? probe.answered[i] : until;
        if (i >= probe.answered.size())
            ++result.unanswered;
        ms.push_back(std::chrono::duration<double, std::milli>(end - probe.posted[i]).count());
    }
    if (ms.empty())
        return result;
    std::sort(ms.begin(), ms.end());
    result.worstMs = ms.back();
    result.p99Ms = ms[ms.size() * 99 / 100];
    return result;
}

// Runs the GUI thread's event loop until the time, waiting for events as the program does.
void runUntil(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FloodingIpPeer(benchmark::State &state)
{
    const int rate = static_cast<int>(state.range(0));
    XDisplay display(false);
    if (!require(state, onDisplay && display.ok(), XDisplay::missingText))
        return;
    for (auto _ : state) {
        // The device's descriptions outlive the site that refers to them.
        std::unique_ptr<StaticEMI> description;
        std::unique_ptr<DynamicEMI> device;
        MainWindowFixture program;
        TFormMain &w = *program.window;
        if (!createProgramWindow(state, program))
            return;
        OutstationSimulator::Device emi;
        emi.address = 9;
        emi.kind = OutstationSimulator::DeviceKind::emi;
        program.devices.addDevice(emi);
        IpOutstation peer(program.devices, 9, HalvernFrames::builtLibrary());
        if (!require(state, peer.listen(), "the peer cannot listen"))
            return;
        const std::string station = peer.addressText();
        auto tpr = linksite::transponder();
        description = std::make_unique<StaticEMI>(tpr.get(), "A1/0002", sfEMI, "EMI447", "SN7", station);
        device = std::make_unique<DynamicEMI>(tpr.get(), station, false);
        tpr->addStaticSignByName(description.get());
        tpr->addDynamicSignByName(device.get());
        w.AddIpStation(station);
        program.links.answers = {LinkChooser::IpSign};
        w.m_actions[ControlMatrix::actF2]->trigger();
        w.FormWarning->hide();
        if (!require(state,
                     program.pumpUntil(
                         [&] { return w.stConnectivity->text() == QStringLiteral("CONNECTED"); }, 10000),
                     "the station did not connect"))
            return;
        w.ActionF9Execute();
        KeyProbe probe;
        qApp->installEventFilter(&probe);
        const uint32_t windowId = static_cast<uint32_t>(w.winId());

        // Idle: connected, the status window up, the device answered once.
        runUntil(Clock::now() + std::chrono::seconds(3));
        const long idleKb = rssKb();
        const uint64_t loggedBefore = w.logger().getEntryCount();
        const uint64_t countedBefore =
            CommsStatistics::getInstance()->getCountByName(station, CommsStatistics::PacketsRxedOK);

        // The peer: Status Replies at the rate, sent every millisecond in the numbers due.
        const Bytes frame = HalvernFrames(HalvernFrames::builtLibrary()).wrap({0x23, 0x00, 0x05});
        if (!require(state, !frame.empty(), "the Halvern library made no frame to send")) {
            qApp->removeEventFilter(&probe);
            return;
        }
        std::atomic<long long> sent{0};
        std::atomic<long> peakKb{idleKb};
        std::atomic<bool> stop{false};
        std::atomic<bool> noKey{false};
        const Clock::time_point start = Clock::now();
        const Clock::time_point floodEnd = start + std::chrono::seconds(floodSeconds);
        const Clock::time_point end = floodEnd + std::chrono::seconds(afterSeconds);
        std::thread sender([&] {
            Bytes burst;
            for (Clock::time_point tick = start; tick < floodEnd; tick += std::chrono::milliseconds(1)) {
                std::this_thread::sleep_until(tick);
                const long long due = static_cast<long long>(
                    std::chrono::duration<double>(Clock::now() - start).count() * rate);
                burst.clear();
                for (long long n = sent.load(); n < due; ++n)
                    burst.insert(burst.end(), frame.begin(), frame.end());
                if (!burst.empty()) {
                    peer.sendRaw(burst);
                    sent = due;
                }
            }
        });
        // The probes: a key pressed in the window every interval, and the memory sampled.
        std::thread prober([&] {
            while (!stop.load()) {
                {
                    std::lock_guard<std::mutex> lock(probe.mutex);
                    probe.posted.push_back(Clock::now());
                }
                if (!display.pressKey(windowId, probeKeySym)) {
                    std::lock_guard<std::mutex> lock(probe.mutex);
                    probe.posted.pop_back();
                    noKey = true;
                    break;
                }
                peakKb = std::max(peakKb.load(), rssKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(probeIntervalMs));
            }
        });
        runUntil(end);
        stop = true;
        sender.join();
        prober.join();
        // Whatever is still on its way in is taken in before counting.
        runUntil(Clock::now() + std::chrono::milliseconds(500));
        const Clock::time_point now = Clock::now();

        qApp->removeEventFilter(&probe);
        if (!require(state, !noKey, "the display's keyboard has no Scroll Lock key to press") ||
            !require(state, !probe.answered.empty(),
                     "no key pressed in the window reached the program, during the flood or after it"))
            return;
        const Latencies during = waits(probe, start, floodEnd, now);
        const Latencies after = waits(probe, floodEnd, end, now);
        state.counters["rate_per_s"] = rate;
        state.counters["frames_sent"] = static_cast<double>(sent.load());
        state.counters["frames_logged"] = static_cast<double>(w.logger().getEntryCount() - loggedBefore);
        state.counters["frames_counted"] = static_cast<double>(
            CommsStatistics::getInstance()->getCountByName(station, CommsStatistics::PacketsRxedOK) -
            countedBefore);
        state.counters["key_worst_ms_flood"] = during.worstMs;
        state.counters["key_p99_ms_flood"] = during.p99Ms;
        state.counters["key_worst_ms_after"] = after.worstMs;
        state.counters["keys_unanswered"] = during.unanswered + after.unanswered;
        state.counters["rss_idle_MB"] = idleKb / 1024.0;
        state.counters["rss_rise_MB"] = (peakKb.load() - idleKb) / 1024.0;
        state.counters["notices_dropped"] = static_cast<double>(program.sink->droppedCount());
        w.m_actions[ControlMatrix::actF7]->trigger();
    }
    state.SetLabel(goal);
}
BENCHMARK(BM_FloodingIpPeer)->Arg(10'000)->Arg(4'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
