// The RS485 driver over a pty against the outstation simulator: CPU time of the driver thread
// (port open and idle; ten requests a second) and the time from the last byte of a reply leaving
// the simulator to the manager's reply callback, with the reply paced at the line's character time.
#include "support/SerialLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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
        state.counters["replies"] = static_cast<double>(link.manager->count(Call::replyReceived));
        state.counters["failures"] = static_cast<double>(link.manager->count(Call::replyFailed));
        state.SetIterationTime(wall / 1e6);
    }
}
BENCHMARK(BM_DriverThreadCpu)->Arg(0)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Latency per reply; the reply's five bytes are spread at the line's character time.
void BM_ReplyLatency(benchmark::State &state)
{
    const int baud = static_cast<int>(state.range(0));
    SerialLink link(options(baud));
    OutstationSimulator::Device device;
    device.address = 5;
    link.devices.addDevice(device);
    const int characterUs = static_cast<int>(Rs485Driver::bitsPerCharacter(8, 2, 0) * 1'000'000LL / baud);
    link.start(commsThreadPriority);
    std::vector<double> latencies;
    for (auto _ : state) {
        OutstationSimulator::Shaping paced;
        paced.gapsUs = std::vector<int>(4, characterUs);
        link.devices.queueShaping(paced);
        link.manager->clear();
        link.manager->sendFrame(statusRequest(5), true);
        if (!link.manager->waitFor(Call::replyReceived, 1, 2000)) {
            state.SkipWithError("no reply");
            break;
        }
        link.outstation->waitIdle();
        const auto called = link.manager->records().back().at;
        const double latency =
            std::chrono::duration<double>(called - link.outstation->lastOutputAt()).count();
        latencies.push_back(latency * 1e6);
        state.SetIterationTime(latency);
        // The driver's inter-packet pause before the next request.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
        state.counters["max_us"] = latencies.back();
        state.counters["target_us"] = 6000 + 1000; // inter-character time-out + 1 ms
    }
}
BENCHMARK(BM_ReplyLatency)
    ->Arg(9600)
    ->Arg(115200)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
