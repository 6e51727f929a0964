// The RS485 driver over a pty against the outstation simulator: CPU time of the driver thread
// (port open and idle; ten requests a second), the idle driver on a quiet line beside a bare
// once-a-second poll loop, how soon commands and settings are answered while the port is not there,
// and the request-to-reply time with the driver's own part of it, with the reply paced at the line's
// character time.
#include "support/SerialLink.h"

#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "platform/ThreadPriority.h"
#include "platform/TimerSlack.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Call = RecordingManager::Call;

constexpr int measureSeconds = 10;
// The comms thread priority of the default settings (nice -10 where permitted).
constexpr int commsThreadPriority = 2;

// Time one thread of this process has run on a CPU, in microseconds (the scheduler's own count,
// finer than the tick-based times of its stat file); -1 when it cannot be read (no such thread).
double threadCpuUs(uint32_t tid)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double runNs = 0;
    if (!(schedstat >> runNs))
        return -1;
    return runNs / 1000.0;
}

constexpr const char *notStarted = "the driver did not apply its settings (the port did not open)";

// The driver started with its port open, and its thread's CPU time there to read; else the
// benchmark's error.
bool driverUp(benchmark::State &state, SerialLink &link, bool started)
{
    return require(state, started, notStarted) && require(state, threadCpuUs(link.driver->getThreadId()) >= 0,
                                                          "the driver thread's CPU time cannot be read");
}

SerialLink::Options options(int baud)
{
    SerialLink::Options o;
    o.serial = "CommsMode=RS485\nBaudRate=" + std::to_string(baud) + "\nParity=EVEN\nStopBits=1\n";
    // The settings' defaults but for the baud rate.
    o.timing = "SerialRetries=2\nSerialReplyTimeout=100\nInterCharacterTimeout=6\nInterPacketDelay=7\n";
    return o;
}

std::vector<uint8_t> statusRequest(uint8_t address)
{
    return OutstationSimulator::frame(address, 0x22, 0, 0);
}

// requestsPerSecond 0: the port open and idle.
void BM_DriverThreadCpu(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SerialLink link(options(9600));
        OutstationSimulator::Device device;
        device.address = 5;
        link.devices.addDevice(device);
        if (!driverUp(state, link, link.start(commsThreadPriority)))
            break;
        const uint32_t tid = link.driver->getThreadId();
        const double cpuStart = threadCpuUs(tid);
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(measureSeconds);
        int sent = 0;
        while (Clock::now() < end) {
            if (rate > 0) {
                const auto due = start + std::chrono::microseconds(1'000'000LL * sent / rate);
                std::this_thread::sleep_until(due);
                link.manager->sendFrame(statusRequest(5), true);
                ++sent;
            } else {
                std::this_thread::sleep_until(end);
            }
        }
        const double cpuEnd = threadCpuUs(tid);
        if (!require(state, cpuEnd >= 0, "the driver thread ended in the measurement"))
            break;
        // Requests that all failed measure a driver that never heard its device.
        if (!require(state, rate == 0 || link.manager->count(Call::replyReceived) > 0,
                     "no request was answered"))
            break;
        const double cpu = cpuEnd - cpuStart;
        const double wall = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.SetLabel(rate == 0 ? "goal: under 1 % of a core idle"
                                 : "goal: none set (ten requests a second)");
        state.counters["replies"] = static_cast<double>(link.manager->count(Call::replyReceived));
        state.counters["failures"] = static_cast<double>(link.manager->count(Call::replyFailed));
        state.SetIterationTime(wall / 1e6);
    }
}
BENCHMARK(BM_DriverThreadCpu)->Arg(0)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A pty whose far end nobody answers: the port of TPR mode on a quiet line. The test end keeps the
// master; the driver opens the slave by its path.
class QuietLine {
public:
    QuietLine()
    {
        char name[128] = {};
        int slave = -1;
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave);
        path = name;
    }
    ~QuietLine()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QuietLine(const QuietLine &) = delete;
    QuietLine &operator=(const QuietLine &) = delete;
    std::string path;

private:
    int m_master = -1;
};

// How often a thread of this process has gone to sleep of its own accord: its wakes, for a thread
// that only waits.
double voluntarySwitches(uint32_t tid)
{
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

// The floor of an idle driver: a thread that does nothing but wait, once a second, on a quiet line
// and a wake-up descriptor with ppoll, as the driver's idle wait does, at the driver's priority and
// timer slack (a raised thread's wake costs more on a busy machine).
class BarePollLoop {
public:
    explicit BarePollLoop(const std::string &path)
    {
        m_line = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_thread = std::thread([this] {
            platform::setCurrentThreadPriority(commsThreadPriority);
            platform::setCurrentThreadTimerSlack(
                static_cast<uint32_t>(Configuration::getInstance()->getTimerResolution()) * 50);
            tid = static_cast<uint32_t>(::gettid());
            while (!m_stop.load()) {
                pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_line, POLLIN, 0}};
                const timespec second{1, 0};
                ::ppoll(fds, 2, &second, nullptr);
            }
        });
        while (tid.load() == 0)
            std::this_thread::yield();
    }
    // Whether it waits on its quiet line (which it could open) and its wake-up descriptor.
    bool watching() const { return m_line >= 0 && m_wake >= 0; }
    ~BarePollLoop()
    {
        m_stop = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
        m_thread.join();
        ::close(m_line);
        ::close(m_wake);
    }
    std::atomic<uint32_t> tid{0};

private:
    int m_line = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The driver idle on a quiet line with its port open (TPR mode's settings, no broadcasts due) and,
// over the same seconds, the bare once-a-second poll loop on a quiet line of its own: CPU % of a
// core and CPU per wake of each.
void BM_DriverIdleBesideBarePoll(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    constexpr int idleSeconds = 30;
    for (auto _ : state) {
        QuietLine driverLine, floorLine;
        if (!require(state, !driverLine.path.empty() && !floorLine.path.empty(),
                     "cannot open a pty for a quiet line"))
            break;
        SerialLink::Options o = options(9600);
        o.portPath = driverLine.path;
        SerialLink link(o);
        if (!driverUp(state, link, link.start(commsThreadPriority)))
            break;
        BarePollLoop bare(floorLine.path);
        if (!require(state, bare.watching(), "the bare loop cannot open its quiet line"))
            break;
        // Past the start-up of both.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const uint32_t driverTid = link.driver->getThreadId();
        const uint32_t floorTid = bare.tid.load();
        const double driverCpu0 = threadCpuUs(driverTid), floorCpu0 = threadCpuUs(floorTid);
        const double driverWakes0 = voluntarySwitches(driverTid), floorWakes0 = voluntarySwitches(floorTid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double wallUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        const double driverCpu1 = threadCpuUs(driverTid), floorCpu1 = threadCpuUs(floorTid);
        if (!require(state, driverCpu0 >= 0 && floorCpu0 >= 0 && driverCpu1 >= 0 && floorCpu1 >= 0,
                     "a thread's CPU time cannot be read (the thread ended)"))
            break;
        const double driverCpu = driverCpu1 - driverCpu0;
        const double floorCpu = floorCpu1 - floorCpu0;
        if (!require(state, floorCpu > 0,
                     "the bare loop's thread was seen to use no CPU time: no floor to compare with"))
            break;
        const double driverWakes = voluntarySwitches(driverTid) - driverWakes0;
        const double floorWakes = voluntarySwitches(floorTid) - floorWakes0;
        state.counters["driver_cpu_percent"] = 100.0 * driverCpu / wallUs;
        state.counters["floor_bare_poll_cpu_percent"] = 100.0 * floorCpu / wallUs;
        state.counters["driver_wakes_per_s"] = driverWakes * 1e6 / wallUs;
        state.counters["floor_wakes_per_s"] = floorWakes * 1e6 / wallUs;
        state.counters["driver_us_per_wake"] = driverWakes > 0 ? driverCpu / driverWakes : 0;
        state.counters["floor_us_per_wake"] = floorWakes > 0 ? floorCpu / floorWakes : 0;
        state.counters["driver_to_floor"] = floorCpu > 0 ? driverCpu / floorCpu : 0;
        state.SetIterationTime(wallUs / 1e6);
    }
    state.SetLabel("goal: the idle driver within 2x the bare once-a-second poll loop beside it "
                   "(driver_to_floor <= 2)");
}
BENCHMARK(BM_DriverIdleBesideBarePoll)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The driver with its port not there (a wrong [Ports] path): a command made at a random moment 0
// to 1.2 s after the last one, and the time until the engineer is told that nothing was sent; a
// settings hand-over likewise, until the driver has applied them; and a request awaiting a reply,
// until its failure, beyond the reply time-outs of its tries (none are spent on the line).
void BM_ClosedPortAnswers(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    SerialLink::Options o = options(9600);
    o.portPath = "/nonexistent/quarnel-bench-tty";
    SerialLink link(o);
    if (!require(state, link.start(commsThreadPriority), "the driver did not apply its settings"))
        return;
    std::mt19937 phases(41);
    std::uniform_int_distribution<int> phaseUs(0, 1'200'000);
    std::vector<double> notice, handOver, failureBeyondTimeouts;
    const auto us = [](Clock::time_point from) {
        return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
    };
    const auto notices = [&] { return link.sink->count(WM_SERIAL_PORT_STATE); };
    // The request goes out once plus its retries (2), each waiting out the reply time-out (100 ms).
    constexpr double timeoutsUs = 3 * 100'000.0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(phases)));
        const std::size_t before = notices();
        auto asked = Clock::now();
        link.manager->sendFrame(statusRequest(5), false);
        while (notices() == before && Clock::now() - asked < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (!require(state, notices() != before, "no notice that nothing was sent, within 30 s"))
            break;
        notice.push_back(us(asked));

        std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(phases)));
        asked = Clock::now();
        if (!require(state, link.settingsEvent.wait(link.manager->applyDriverSettings(), 5000),
                     "the settings were not applied"))
            break;
        handOver.push_back(us(asked));

        std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(phases)));
        link.manager->clear();
        asked = Clock::now();
        link.manager->sendFrame(statusRequest(5), true);
        if (!require(state, link.manager->waitFor(Call::replyFailed, 1, 5000), "no failure"))
            break;
        failureBeyondTimeouts.push_back(us(asked) - timeoutsUs);
        state.SetIterationTime(notice.back() / 1e6);
    }
    const auto report = [&](std::vector<double> &values, const std::string &name) {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        state.counters[name + "_median_us"] = values[values.size() / 2];
        state.counters[name + "_max_us"] = values.back();
    };
    report(notice, "notice");
    report(handOver, "hand_over");
    report(failureBeyondTimeouts, "failure_beyond_timeouts");
    state.SetLabel("goal: each within 100 ms (100000 us) at any moment");
}
BENCHMARK(BM_ClosedPortAnswers)->Iterations(30)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The driver's own moments, stamped where it hands its frames on: a request written to the line
// and a frame taken off it (what the log and the site model get next).
class StampingReceiver : public FrameReceiver {
public:
    explicit StampingReceiver(FrameReceiver *next) : m_next(next) {}
    void frameSent(const SentFrame &frame) override
    {
        sentAt = Clock::now();
        m_next->frameSent(frame);
    }
    void frameReceived(const ReceivedFrame &frame) override
    {
        receivedAt = Clock::now();
        m_next->frameReceived(frame);
    }
    void makeSerialSite(bool withTransponder) override { m_next->makeSerialSite(withTransponder); }
    std::atomic<Clock::time_point> sentAt{};
    std::atomic<Clock::time_point> receivedAt{};

private:
    FrameReceiver *m_next;
};

// Request to reply, as the manager sees it: the request is handed over at a random moment 0 to
// 250 ms after the last reply (within the inter-packet delay that follows it, and on a line quiet
// for longer, wherever the idle driver's own waits happen to stand), the device answers after its
// turnaround (7 ms) with its five bytes spread at the line's character time. Reported: the time
// from the request to the reply callback; the driver's part of it, from the driver's own moments
// (the request handed over to the request written, and the reply's last byte leaving the device to
// the callback), so that the device's turnaround and pacing, however long the simulator slept,
// are not counted; the request side alone for all requests and for those made on a line quiet for
// longer than the delay, which owe no wait; and the reply side alone.
//
// The request side ends when the driver hands the frame on as sent, and the driver does that only
// once the frame has left the line: it waits out the frame's line time on purpose (the port's
// write returns when the last bit is out), five characters of 11 bits, 5.7 ms at 9600 Bd and
// 0.48 ms at 115200 Bd. That line time is reported beside the request side, and the request side
// beyond it, which is what the driver itself adds.
void BM_ReplyLatency(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    const int baud = static_cast<int>(state.range(0));
    SerialLink link(options(baud));
    // The driver again, handing its frames on through the stamps.
    StampingReceiver stamps(link.receiver.get());
    link.manager.reset();
    link.driver = std::make_unique<Rs485Driver>(&stamps, &link.settingsEvent, nullptr);
    link.manager = std::make_unique<RecordingManager>(link.driver.get());
    link.manager->attachToDriver();
    OutstationSimulator::Device device;
    device.address = 5;
    link.devices.addDevice(device);
    const int characterUs = static_cast<int>(Rs485Driver::bitsPerCharacter(8, 2, 0) * 1'000'000LL / baud);
    // The time the request itself takes on the line.
    const double lineTimeUs = 5.0 * Rs485Driver::bitsPerCharacter(8, 2, 0) * 1e6 / baud;
    link.devices.setTurnaroundMs(7);
    if (!require(state, link.start(commsThreadPriority), notStarted))
        return;
    std::mt19937 phases(39);
    std::uniform_int_distribution<int> phaseUs(0, 250000);
    std::vector<double> requestToReply, driverPart, requestSide, quietRequestSide, replySide, beyondLineTime;
    const auto us = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    };
    for (auto _ : state) {
        const int phase = phaseUs(phases);
        std::this_thread::sleep_for(std::chrono::microseconds(phase));
        OutstationSimulator::Shaping paced;
        paced.gapsUs = std::vector<int>(4, characterUs);
        link.devices.queueShaping(paced);
        link.manager->clear();
        const auto asked = Clock::now();
        link.manager->sendFrame(statusRequest(5), true);
        if (!require(state, link.manager->waitFor(Call::replyReceived, 1, 2000), "no reply"))
            break;
        link.outstation->waitIdle();
        const auto called = link.manager->records().back().at;
        const double total = us(asked, called);
        requestToReply.push_back(total);
        requestSide.push_back(us(asked, stamps.sentAt.load()));
        beyondLineTime.push_back(requestSide.back() - lineTimeUs);
        replySide.push_back(us(link.outstation->lastOutputAt(), called));
        driverPart.push_back(requestSide.back() + replySide.back());
        // Asked 8 ms or more after the last reply: the line has been quiet for the inter-packet
        // delay (7 ms), so the request owes no wait.
        if (phase >= 8000)
            quietRequestSide.push_back(requestSide.back());
        state.SetIterationTime(total / 1e6);
    }
    const auto report = [&](std::vector<double> &values, const std::string &name) {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        state.counters[name + "_median_us"] = values[values.size() / 2];
        state.counters[name + "_p90_us"] = values[values.size() * 9 / 10];
        state.counters[name + "_p99_us"] = values[values.size() * 99 / 100];
        state.counters[name + "_max_us"] = values.back();
    };
    // Quiet-line requests held up beyond their line time by a wait of a few ms (more than a loaded
    // machine's usual delay).
    state.counters["quiet_line_held_over_2ms"] =
        static_cast<double>(std::count_if(quietRequestSide.begin(), quietRequestSide.end(),
                                          [&](double us) { return us - lineTimeUs > 2000; }));
    state.counters["line_time_us"] = lineTimeUs;
    // Requests the driver sent again because the first went unanswered within the reply time-out:
    // their request side runs from the first hand-over to the repeat.
    state.counters["requests_repeated"] =
        static_cast<double>(link.devices.countReceived(5, 0x22)) - static_cast<double>(requestSide.size());
    report(requestToReply, "request_to_reply");
    report(driverPart, "driver_part");
    report(requestSide, "request_side");
    report(quietRequestSide, "quiet_line_request_side");
    report(beyondLineTime, "request_side_beyond_line_time");
    report(replySide, "reply_side");
    state.SetLabel("goal: the request leaves at once on a quiet line (the request side is its line time, "
                   "line_time_us, which the driver waits out on purpose until the frame has left, and "
                   "little beyond); reply side within the inter-character time-out + 1 ms (7000 us)");
}
BENCHMARK(BM_ReplyLatency)
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
