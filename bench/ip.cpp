// The IP link on loopback against the outstation simulator (run inside a private network
// namespace, as the tests are): the CPU of the whole process with 100 idle connected stations, the
// time from a request handed to a station to the manager's reply callback, the frames per second
// one connection takes in, and the memory of the process while a peer floods it.
#include "support/BenchFolder.h"
#include "support/IpLink.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int idleStations = 100;
constexpr int measureSeconds = 20;
const Bytes statusRequest = {0x22, 0x00, 0x00};
const Bytes statusReply = {0x23, 0x00, 0x00};

double processCpuUs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
           usage.ru_stime.tv_usec;
}

// A field of /proc/self/status in kB.
long statusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Counts what the station tells it and keeps nothing, so that only the link's own memory is seen.
class CountingManager : public CommsManager {
public:
    explicit CountingManager(CommsDriver *driver) : CommsManager(driver, ltIP) {}
    void abort() override {}
    void onBroadcastSent() override {}
    void onReplyFailed() override { ++failures; }
    void onUnsolicitedMessage(const DataPacket &) override { ++unsolicited; }
    void onReplyReceived(const DataPacket &) override { ++replies; }
    void onTimerExpired() override {}
    void onPacketSent() override {}

    std::atomic<uint64_t> unsolicited{0};
    std::atomic<uint64_t> replies{0};
    std::atomic<uint64_t> failures{0};
};

// A link whose outstations are not listening, or a station that did not connect, measures nothing
// of what the benchmark is about.
bool allListening(const IpLink &link)
{
    return std::all_of(link.outstations.begin(), link.outstations.end(),
                       [](const auto &outstation) { return outstation->port() != 0; });
}
constexpr const char *notListening = "an outstation is not listening on loopback";
constexpr const char *notConnected = "the station did not connect to its outstation";

IpLink::Options quiet(int outstations)
{
    IpLink::Options options;
    options.outstations = outstations;
    // The default keep-alive (300 s) stays: an idle link sends nothing within the measurement.
    options.timing = "IPRetries=0\nIPReplyTimeout=2000\nKeepAliveTimeout=300\n";
    return options;
}

// Threads that stand in for the stations: each waits in poll on a descriptor of its own, either
// blocked until it is told to end (the floor an idle station can reach) or waking once a second
// with nothing to do (an empty one-second poll loop).
class PollingThreads {
public:
    PollingThreads(int count, int timeoutMs)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::eventfd(0, EFD_CLOEXEC);
            m_fds.push_back(fd);
            m_threads.emplace_back([this, fd, timeoutMs] {
                while (!m_stop) {
                    pollfd in{fd, POLLIN, 0};
                    ::poll(&in, 1, timeoutMs);
                }
            });
        }
    }
    ~PollingThreads()
    {
        m_stop = true;
        const uint64_t one = 1;
        for (int fd : m_fds)
            (void)!::write(fd, &one, sizeof one);
        for (auto &thread : m_threads)
            thread.join();
        for (int fd : m_fds)
            ::close(fd);
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
};

// The time each thread of the process has run, in ns, by thread id (the scheduler's own count).
std::map<int, double> threadRunNs()
{
    std::map<int, double> times;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns)
            times[std::stoi(task.path().filename().string())] = ns;
    }
    return times;
}

// What one measured phase cost: the whole process (the simulator's idle faces included), and the
// threads that the phase itself started (those not there before it), per thread and second.
struct PhaseCost {
    double processPercent = 0;
    double usPerThreadPerSecond = 0;
};

PhaseCost measure(const std::map<int, double> &threadsBefore, int threadCount, int seconds)
{
    const std::map<int, double> start = threadRunNs();
    const double cpuStart = processCpuUs();
    const auto begun = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double, std::micro>(Clock::now() - begun).count();
    PhaseCost cost;
    cost.processPercent = 100.0 * (processCpuUs() - cpuStart) / wall;
    double ns = 0;
    for (const auto &[tid, now] : threadRunNs()) {
        const auto at = start.find(tid);
        if (!threadsBefore.count(tid) && at != start.end())
            ns += now - at->second;
    }
    cost.usPerThreadPerSecond = ns / 1000.0 / threadCount / (wall / 1e6);
    return cost;
}

// 100 idle connected stations, side by side in one run with the same number of threads blocked in
// poll (the floor) and of threads in an empty one-second poll loop, over the same simulator: the
// CPU of the whole process, and of the phase's own threads alone.
void BM_IdleStationsProcessCpu(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    for (auto _ : state) {
        IpLink link(quiet(idleStations));
        if (!require(state, allListening(link), notListening))
            break;
        PhaseCost floor, secondLoop, stations;
        {
            const auto before = threadRunNs();
            PollingThreads blocked(idleStations, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            floor = measure(before, idleStations, measureSeconds);
        }
        {
            const auto before = threadRunNs();
            PollingThreads looping(idleStations, 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            secondLoop = measure(before, idleStations, measureSeconds);
        }
        const auto before = threadRunNs();
        for (int i = 0; i < idleStations; ++i)
            link.addStation(i);
        // The connections settle (their first steps) before the measurement.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto start = Clock::now();
        stations = measure(before, idleStations, measureSeconds);
        int connected = 0;
        for (auto &station : link.stations)
            connected += station->isMainConnected();
        // Stations that keep trying to connect are not idle.
        if (!require(state, connected == idleStations,
                     "only " + std::to_string(connected) + " of " + std::to_string(idleStations) +
                         " stations were connected"))
            break;
        state.counters["floor_cpu_percent"] = floor.processPercent;
        state.counters["one_second_loop_cpu_percent"] = secondLoop.processPercent;
        state.counters["stations_cpu_percent"] = stations.processPercent;
        state.counters["floor_thread_us_per_s"] = floor.usPerThreadPerSecond;
        state.counters["one_second_loop_thread_us_per_s"] = secondLoop.usPerThreadPerSecond;
        state.counters["station_thread_us_per_s"] = stations.usPerThreadPerSecond;
        state.counters["connected"] = connected;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetLabel("goal: 100 idle stations at most 1.1 x the floor of threads blocked in poll");
}
BENCHMARK(BM_IdleStationsProcessCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_RequestToReplyLatency(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    IpLink link(quiet(1));
    if (!require(state, allListening(link), notListening))
        return;
    IpSecondaryStation *station = link.addStation();
    if (!require(state, station->isMainConnected(), notConnected))
        return;
    CountingManager manager(station);
    manager.attachToDriver();
    const DataPacket request(statusRequest.data(), 3);
    std::vector<double> latencies;
    for (auto _ : state) {
        const uint64_t before = manager.replies.load();
        const auto sent = Clock::now();
        station->send(request, true, link.address());
        while (manager.replies.load() == before)
            if (!require(state, Clock::now() - sent <= std::chrono::seconds(2), "no reply"))
                return;
        const double latency = std::chrono::duration<double>(Clock::now() - sent).count();
        latencies.push_back(latency * 1e6);
        state.SetIterationTime(latency);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
    state.SetLabel("goal: median under 1 ms");
}
BENCHMARK(BM_RequestToReplyLatency)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// frames: how many the peer sends in one go, back to back.
void BM_FloodedConnection(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    const int frames = static_cast<int>(state.range(0));
    for (auto _ : state) {
        IpLink link(quiet(1));
        if (!require(state, allListening(link), notListening))
            break;
        IpSecondaryStation *station = link.addStation();
        if (!require(state, station->isMainConnected(), notConnected))
            break;
        CountingManager manager(station);
        manager.attachToDriver();
        // The test sink keeps every notice; the program's window takes them and keeps none.
        Signaller::setSink(nullptr);
        const long rssBefore = statusKb("VmRSS");
        long rssPeak = rssBefore;
        const auto start = Clock::now();
        link.outstations[0]->flood(statusReply, frames);
        while (manager.unsolicited.load() < static_cast<uint64_t>(frames)) {
            rssPeak = std::max(rssPeak, statusKb("VmRSS"));
            if (!require(state, Clock::now() - start <= std::chrono::seconds(300), "frames lost"))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["frames_per_second"] = frames / seconds;
        state.counters["rss_before_kB"] = static_cast<double>(rssBefore);
        state.counters["rss_peak_kB"] = static_cast<double>(rssPeak);
        state.counters["rss_after_kB"] = static_cast<double>(statusKb("VmRSS"));
        state.counters["still_connected"] = station->isMainConnected();
        state.SetIterationTime(seconds);
    }
    state.SetLabel("goal: memory stays bounded under a flooding peer (frames a second: none set)");
}
BENCHMARK(BM_FloodedConnection)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace
