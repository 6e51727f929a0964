// The replayer: a 2 MB record file played at top speed into the site model, the statistics and the
// log (wall time of the whole file), and the delivery timing at speed 1.0 over 1,000 frames (how far
// each gap between two deliveries is from the recorded gap: median and worst, in ms).
#include "support/LinkSite.h"
#include "support/TempProgramFolder.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
#include "comms/link/FrameReceiver.h"
#include "comms/link/Replayer.h"
#include "core/log/Logger.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "session/TrafficReceiver.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long twoMegabytes = 2'000'000;
constexpr int timedFrames = 1000;
constexpr int timedGapMs = 5;
constexpr int devices = 8;
constexpr int offMode = 11;

std::string line(int ms, const char *direction, uint8_t address, uint8_t control, uint8_t d1, uint8_t d2)
{
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d %s %02X %02X %02X %02X %02X \r\n",
                      ms / 3'600'000 % 24, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000, direction, address,
                      control, d1, d2, address ^ control ^ d1 ^ d2);
    return std::string(text, static_cast<size_t>(length));
}

struct RecordFile {
    std::string path; // empty when it could not be written
    int records = 0;
};

// Status requests and their replies to a few EMIs, gapMs apart, until the file holds `bytes`.
RecordFile writeRecordFile(const TempProgramFolder &folder, long long bytes, int frames, int gapMs)
{
    RecordFile file;
    const std::string path = (folder.path() / "5BYTE_2026_01_01_00_00_00(1).LOG").string();
    std::ofstream out(path, std::ios::binary);
    long long written = 0;
    for (int i = 0; (bytes > 0 && written < bytes) || i < frames; ++i) {
        const uint8_t address = static_cast<uint8_t>(1 + (i / 2) % devices);
        const std::string text = i % 2 == 0
                                     ? line(i * gapMs, "TX", address, 0x22, 0, 0)
                                     : line(i * gapMs, "RX", address, 0x23, 0, static_cast<uint8_t>(i % 4));
        out << text;
        written += static_cast<long long>(text.size());
        ++file.records;
    }
    out.close();
    if (out)
        file.path = path;
    return file;
}

// The site of the replay: EMIs at the addresses the file uses.
struct ReplaySite {
    ReplaySite()
    {
        linksite::destroySingletons();
        auto transponder = linksite::transponder();
        for (uint8_t a = 1; a <= devices; ++a) {
            statics.push_back(std::make_unique<StaticEMI>(transponder.get(), a, "", 0, "EMI", ""));
            dynamics.push_back(std::make_unique<DynamicEMI>(transponder.get(), a));
            transponder->addStaticSign(statics.back().get());
            transponder->addDynamicSign(dynamics.back().get());
        }
    }
    ~ReplaySite() { linksite::destroySingletons(); }
    std::vector<std::unique_ptr<StaticEMI>> statics;
    std::vector<std::unique_ptr<DynamicEMI>> dynamics;
};

// False when the replay did not begin, or did not end, within a minute (the file did not open).
bool waitForEnd(Replayer &replayer)
{
    const auto end = Clock::now() + std::chrono::minutes(1);
    while (replayer.getRecordNumber() == 0 || replayer.isOpen()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The replay ended and delivered every frame of the file, else the benchmark's error.
bool replayedWhole(benchmark::State &state, bool ended, uint64_t delivered, const RecordFile &file)
{
    const auto records = static_cast<uint64_t>(file.records);
    return require(state, ended, "the replay did not begin or did not end within a minute") &&
           require(state, delivered == records, [&] {
               return "the replay delivered " + std::to_string(delivered) + " of the file's " +
                      std::to_string(records) + " frames";
           });
}

void BM_ReplayTwoMegabytesAtTopSpeed(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    TempProgramFolder folder;
    const RecordFile file = writeRecordFile(folder, twoMegabytes, 0, 1);
    if (!require(state, !file.path.empty(), "cannot write the record file"))
        return;
    for (auto _ : state) {
        ReplaySite site;
        Logger logger(nullptr, nullptr, std::make_shared<Nmcs2FrameDescriber>());
        // The OFF mode's traffic log file, as the main window names one for every mode.
        if (state.range(0) != 0)
            logger.newLogFileName(offMode);
        TrafficReceiver receiver(&logger);
        Replayer replayer(&receiver, nullptr);
        replayer.setReplaySpeed(1e9);
        const auto begin = Clock::now();
        replayer.startReplay(file.path);
        replayer.start(0);
        const bool ended = waitForEnd(replayer);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        state.counters["records"] = replayer.getRecordNumber();
        replayer.stop(5000);
        if (!replayedWhole(state, ended, logger.getEntryCount(), file))
            break;
        if (const std::string why = logger.getWriteErrorText();
            !require(state, why.empty(), [&] { return "the log file was not written: " + why; }))
            break;
    }
    state.SetLabel("goal: under 1 s");
}
// Argument 1: the log file is written too; 0: the log's history and display only.
BENCHMARK(BM_ReplayTwoMegabytesAtTopSpeed)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// When each frame reached the receiver.
class TimingReceiver : public FrameReceiver {
public:
    void frameSent(const SentFrame &) override { at.push_back(Clock::now()); }
    void frameReceived(const ReceivedFrame &) override { at.push_back(Clock::now()); }
    std::vector<Clock::time_point> at;
};

void BM_DeliveryTimingAtSpeedOne(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    TempProgramFolder folder;
    const RecordFile file = writeRecordFile(folder, 0, timedFrames, timedGapMs);
    if (!require(state, !file.path.empty(), "cannot write the record file"))
        return;
    for (auto _ : state) {
        ReplaySite site;
        TimingReceiver receiver;
        receiver.at.reserve(timedFrames);
        Replayer replayer(&receiver, nullptr);
        replayer.startReplay(file.path);
        replayer.start(0);
        const bool ended = waitForEnd(replayer);
        replayer.stop(5000);
        if (!replayedWhole(state, ended, receiver.at.size(), file))
            break;
        if (!require(state, receiver.at.size() >= 2,
                     "fewer than two frames reached the receiver: no gap to time"))
            break;
        std::vector<double> errors;
        for (size_t i = 1; i < receiver.at.size(); ++i) {
            const double gap =
                std::chrono::duration<double, std::milli>(receiver.at[i] - receiver.at[i - 1]).count();
            errors.push_back(std::fabs(gap - timedGapMs));
        }
        std::sort(errors.begin(), errors.end());
        state.counters["frames"] = static_cast<double>(receiver.at.size());
        state.counters["median_error_ms"] = errors.empty() ? 0 : errors[errors.size() / 2];
        state.counters["worst_error_ms"] = errors.empty() ? 0 : errors.back();
        state.counters["gaps_over_5ms"] =
            static_cast<double>(errors.end() - std::upper_bound(errors.begin(), errors.end(), 5.0));
    }
    state.SetLabel("goal: within 5 ms of the recorded gaps (median and worst)");
}
BENCHMARK(BM_DeliveryTimingAtSpeedOne)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
