// The RS485 driver over a pty against the outstation simulator: CPU time of the driver thread
// (port open and idle; ten requests a second) and the request-to-reply time with the driver's own
// part of it, with the reply paced at the line's character time.
#include "support/SerialLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Call = RecordingManager::Call;

constexpr int measureSeconds = 10;
// The comms thread priority of the default settings (nice -10 where permitted).
constexpr int commsThreadPriority = 2;

// Time one thread of this process has run on a CPU, in microseconds (the scheduler's own count,
// finer than the tick-based times of its stat file).
double threadCpuUs(uint32_t tid)
{
    std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double runNs = 0;
    schedstat >> runNs;
    return runNs / 1000.0;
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
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SerialLink link(options(9600));
        OutstationSimulator::Device device;
        device.address = 5;
        link.devices.addDevice(device);
        link.start(commsThreadPriority);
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
        const double cpu = threadCpuUs(tid) - cpuStart;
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
void BM_ReplyLatency(benchmark::State &state)
{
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
    link.devices.setTurnaroundMs(7);
    link.start(commsThreadPriority);
    std::mt19937 phases(39);
    std::uniform_int_distribution<int> phaseUs(0, 250000);
    std::vector<double> requestToReply, driverPart, requestSide, quietRequestSide, replySide;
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
        if (!link.manager->waitFor(Call::replyReceived, 1, 2000)) {
            state.SkipWithError("no reply");
            break;
        }
        link.outstation->waitIdle();
        const auto called = link.manager->records().back().at;
        const double total = us(asked, called);
        requestToReply.push_back(total);
        requestSide.push_back(us(asked, stamps.sentAt.load()));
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
    // Quiet-line requests held up by a wait of a few ms (more than a loaded machine's usual delay).
    state.counters["quiet_line_held_over_2ms"] = static_cast<double>(
        std::count_if(quietRequestSide.begin(), quietRequestSide.end(), [](double us) { return us > 2000; }));
    report(requestToReply, "request_to_reply");
    report(driverPart, "driver_part");
    report(requestSide, "request_side");
    report(quietRequestSide, "quiet_line_request_side");
    report(replySide, "reply_side");
    state.SetLabel("goal: the request leaves at once on a quiet line; reply side within the "
                   "inter-character time-out + 1 ms (7000 us)");
}
BENCHMARK(BM_ReplyLatency)
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
