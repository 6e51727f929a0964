// The HDLC link on the emulated synchronous adapter against the outstation simulator of the tests:
// whether the passive monitor keeps up with a saturated 9600 bit/s link, the CPU of the monitor and
// of the polling driver while idle, and the poll cycle of one station with ten stations polled.
#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/hdlc/SnoopDriver.h"
#include "comms/hdlc/TPRProcessor.h"
#include "comms/link/FrameReceiver.h"
#include "core/settings/Configuration.h"
#include "support/BenchFolder.h"
#include "support/Require.h"
#include "support/SdlcOutstation.h"
#include "support/TempProgramFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int idleSeconds = 5;
constexpr int stationCount = 10;
constexpr int firstStation = 5;
constexpr int lcc = 2;
constexpr int saturatedSeconds = 5;
// The adapter's buffer for frames the monitor has not read yet: the smallest the socket allows
// (a few frames).
constexpr int tapBufferBytes = 1;

double processCpuUs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
           usage.ru_stime.tv_usec;
}

// Counts the whole messages and keeps nothing.
class CountingReceiver : public FrameReceiver {
public:
    void frameSent(const SentFrame &) override {}
    void frameReceived(const ReceivedFrame &) override {}
    void hdlcMessageReceived(const ByteSequence &, int, bool, const DateTimestamp &) override { ++messages; }
    std::atomic<uint64_t> messages{0};
};

// The CPU of the whole process (the simulator's thread included) over a few idle seconds.
double idleCpuPercent()
{
    const double cpuBefore = processCpuUs();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double wall = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    return 100.0 * (processCpuUs() - cpuBefore) / wall;
}

// A simulated link in a program folder of its own, with the adapter on the named end (the tap for
// the monitor), a frame log that is off and a receiver that only counts.
struct Rig {
    explicit Rig(const char *end) : device(end, 0, 0, 3, 2, 0, 1)
    {
        Configuration::getInstance()->setFastPollInterDelay(0);
        opened = device.open();
    }

    TempProgramFolder folder;
    OutstationSimulator devices;
    SdlcOutstation line{devices, SccDevice::defaultDeviceName, "tap"};
    SccDevice device;
    SDLCLogger frameLog{nullptr};
    CountingReceiver receiver;
    bool opened = false;
};

struct MonitorRig : Rig {
    MonitorRig() : Rig("tap") { monitor.start(0); }
    ~MonitorRig() { monitor.stop(5000); }
    SnoopDriver monitor{receiver, frameLog, device};
};

// The polling driver over stations firstStation.. (count of them answering and enabled).
struct PollingRig : Rig {
    explicit PollingRig(int stations) : Rig(SccDevice::defaultDeviceName)
    {
        SecondaryStation::setSccDevice(&device);
        lookup.createStations(&processor);
        for (int i = 0; i < stations; ++i) {
            line.addStation(static_cast<uint8_t>(firstStation + i), lcc);
            lookup.enable(static_cast<uint8_t>(firstStation + i));
        }
        driver.applySettings();
        lookup.connectAll();
        driver.start(0);
        for (int i = 0; i < stations; ++i)
            connected += line.waitForConnected(static_cast<uint8_t>(firstStation + i)) ? 1 : 0;
    }
    ~PollingRig()
    {
        driver.stop(5000);
        SecondaryStation::setSccDevice(nullptr);
    }
    TPRProcessor processor{receiver, frameLog};
    SlaveLookup lookup;
    HDLCDriver driver{receiver, lookup};
    int connected = 0;
};

// A rig whose adapter did not open measures nothing.
constexpr const char *notOpened = "the emulated adapter did not open";

// The monitor on a saturated link: polls and answers in turn at the argument's frames a second
// (140 to 240 fill a 9600 bit/s line, depending on the frames' lengths; more stand for a faster
// line). The tap is offered each frame as a line offers it to an adapter: without waiting, into a
// small buffer, so a monitor that falls behind loses frames as a real adapter would.
void BM_MonitorSaturatedLink(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    const int framesPerSecond = static_cast<int>(state.range(0));
    MonitorRig rig;
    if (!require(state, rig.opened, notOpened) ||
        !require(state, rig.line.waitForTapPeer(), "the monitor's tap did not connect to the line"))
        return;
    rig.line.setTapBufferBytes(tapBufferBytes);
    for (auto _ : state) {
        const uint64_t processedBefore = rig.monitor.getFrameCount();
        const int frames = framesPerSecond * saturatedSeconds;
        int lost = 0;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            // A poll and its answer in turn: an RR, then a station status reply.
            const uint8_t station = static_cast<uint8_t>(firstStation + i % stationCount);
            const bool offered =
                i % 2 == 0 ? rig.line.offerToTap({station, 0x11})
                           : rig.line.offerToTap({station, 0x10, lcc, station, 0, 0, 0x21, 0x12, 0x34});
            lost += offered ? 0 : 1;
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(1'000'000LL * (i + 1) / framesPerSecond));
        }
        const uint64_t expected = processedBefore + static_cast<uint64_t>(frames - lost);
        const auto end = Clock::now() + std::chrono::seconds(2);
        while (rig.monitor.getFrameCount() < expected && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto processed = static_cast<double>(rig.monitor.getFrameCount() - processedBefore);
        state.counters["frames_sent"] = frames;
        state.counters["lost_at_adapter"] = lost;
        state.counters["frames_processed"] = processed;
        state.counters["frames_missing"] = frames - processed;
        state.counters["messages"] = static_cast<double>(rig.receiver.messages.load());
        state.SetIterationTime(seconds);
    }
    state.SetLabel("goal: keeps up with a saturated 9600 bit/s link, no frame lost");
}
BENCHMARK(BM_MonitorSaturatedLink)
    ->Arg(140)
    ->Arg(240)
    ->Arg(480)
    ->Arg(960)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_MonitorIdleCpu(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    MonitorRig rig;
    if (!require(state, rig.opened, notOpened) ||
        !require(state, rig.line.waitForTapPeer(), "the monitor's tap did not connect to the line"))
        return;
    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = idleCpuPercent();
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel("goal: well under 1 % of a core");
}
BENCHMARK(BM_MonitorIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The polling driver with no station enabled, waiting for its broadcast period.
void BM_PollingDriverIdleCpu(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    PollingRig rig(0);
    if (!require(state, rig.opened, notOpened))
        return;
    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = idleCpuPercent();
        state.SetIterationTime(idleSeconds);
    }
    state.SetLabel("goal: well under 1 % of a core");
}
BENCHMARK(BM_PollingDriverIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Ten connected stations answering their RR polls: the time from one poll of a station to its next
// (the software's part: the emulated adapter moves frames without the line's bit time).
void BM_PollCycleTenStations(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    PollingRig rig(stationCount);
    if (!require(state, rig.opened, notOpened) ||
        !require(state, rig.connected == stationCount,
                 "only " + std::to_string(rig.connected) + " of " + std::to_string(stationCount) +
                     " stations connected"))
        return;
    for (auto _ : state) {
        const std::size_t before = rig.line.receivedCount();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double polls = static_cast<double>(rig.line.receivedCount() - before);
        if (!require(state, polls > 0, "no station was polled"))
            break;
        state.counters["polls_per_second"] = polls / seconds;
        state.counters["cycle_per_station_ms"] = 1000.0 * seconds * stationCount / polls;
        state.SetIterationTime(seconds);
    }
    state.SetLabel("goal: none set (the poll cycle per station with ten stations)");
}
BENCHMARK(BM_PollCycleTenStations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
