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
#include "support/SdlcOutstation.h"
#include "support/TempProgramFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int idleSeconds = 5;
constexpr int stationCount = 10;
constexpr int firstStation = 5;
constexpr int lcc = 2;
// A saturated 9600 bit/s link carries about this many small frames a second.
constexpr int framesPerSecond = 100;
constexpr int saturatedSeconds = 10;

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

void BM_MonitorSaturatedLink(benchmark::State &state)
{
    TempProgramFolder folder;
    OutstationSimulator devices;
    SdlcOutstation line(devices, "SeaMac0", "tap");
    SccDevice device("tap", 0, 0, 3, 2, 0, 1);
    SDLCLogger frameLog(nullptr);
    CountingReceiver receiver;
    if (!device.open())
        state.SkipWithError("no adapter");
    SnoopDriver monitor(receiver, frameLog, device);
    monitor.start(0);
    line.waitForTapPeer();
    for (auto _ : state) {
        const int frames = framesPerSecond * saturatedSeconds;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            // A poll and its answer in turn: an RR, then a station status reply.
            const uint8_t station = static_cast<uint8_t>(firstStation + i % stationCount);
            if (i % 2 == 0)
                line.sendToTap({station, 0x11});
            else
                line.sendToTap({station, 0x10, lcc, station, 0, 0, 0x21, 0x12, 0x34});
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(1'000'000 / framesPerSecond * (i + 1)));
        }
        const auto end = Clock::now() + std::chrono::seconds(2);
        while (monitor.getFrameCount() < static_cast<uint64_t>(frames) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["frames_sent"] = frames;
        state.counters["frames_processed"] = static_cast<double>(monitor.getFrameCount());
        state.counters["messages"] = static_cast<double>(receiver.messages.load());
        state.SetIterationTime(seconds);
    }
    monitor.stop(5000);
}
BENCHMARK(BM_MonitorSaturatedLink)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_MonitorIdleCpu(benchmark::State &state)
{
    TempProgramFolder folder;
    OutstationSimulator devices;
    SdlcOutstation line(devices, "SeaMac0", "tap");
    SccDevice device("tap", 0, 0, 3, 2, 0, 1);
    SDLCLogger frameLog(nullptr);
    CountingReceiver receiver;
    device.open();
    SnoopDriver monitor(receiver, frameLog, device);
    monitor.start(0);
    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = idleCpuPercent();
        state.SetIterationTime(idleSeconds);
    }
    monitor.stop(5000);
}
BENCHMARK(BM_MonitorIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The polling driver with no station enabled, waiting for its broadcast period.
void BM_PollingDriverIdleCpu(benchmark::State &state)
{
    TempProgramFolder folder;
    OutstationSimulator devices;
    SdlcOutstation line(devices, "SeaMac0");
    SccDevice device("SeaMac0", 0, 0, 3, 2, 0, 1);
    device.open();
    SecondaryStation::setSccDevice(&device);
    SDLCLogger frameLog(nullptr);
    CountingReceiver receiver;
    TPRProcessor processor(receiver, frameLog);
    SlaveLookup lookup;
    lookup.createStations(&processor);
    HDLCDriver driver(receiver, lookup);
    driver.applySettings();
    driver.start(0);
    for (auto _ : state) {
        state.counters["cpu_percent_of_one_core"] = idleCpuPercent();
        state.SetIterationTime(idleSeconds);
    }
    driver.stop(5000);
    SecondaryStation::setSccDevice(nullptr);
}
BENCHMARK(BM_PollingDriverIdleCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Ten connected stations answering their RR polls: the time from one poll of a station to its next
// (the software's part: the emulated adapter moves frames without the line's bit time).
void BM_PollCycleTenStations(benchmark::State &state)
{
    TempProgramFolder folder;
    Configuration::getInstance()->setFastPollInterDelay(0);
    OutstationSimulator devices;
    SdlcOutstation line(devices, "SeaMac0");
    for (int i = 0; i < stationCount; ++i)
        line.addStation(static_cast<uint8_t>(firstStation + i), lcc);
    SccDevice device("SeaMac0", 0, 0, 3, 2, 0, 1);
    device.open();
    SecondaryStation::setSccDevice(&device);
    SDLCLogger frameLog(nullptr);
    CountingReceiver receiver;
    TPRProcessor processor(receiver, frameLog);
    SlaveLookup lookup;
    lookup.createStations(&processor);
    for (int i = 0; i < stationCount; ++i)
        lookup.enable(static_cast<uint8_t>(firstStation + i));
    HDLCDriver driver(receiver, lookup);
    driver.applySettings();
    lookup.connectAll();
    driver.start(0);
    for (int i = 0; i < stationCount; ++i)
        line.waitForConnected(static_cast<uint8_t>(firstStation + i));
    for (auto _ : state) {
        const std::size_t before = line.receivedCount();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double polls = static_cast<double>(line.receivedCount() - before);
        state.counters["polls_per_second"] = polls / seconds;
        state.counters["cycle_per_station_ms"] = 1000.0 * seconds * stationCount / polls;
        state.SetIterationTime(seconds);
    }
    driver.stop(5000);
    SecondaryStation::setSccDevice(nullptr);
}
BENCHMARK(BM_PollCycleTenStations)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
