// The script interpreter: loading 60 scripts of 1,000 lines each (every line notified to the
// window), lines per second under FASTSEQ against a driver that answers at once, and the gap
// between consecutive frames the interpreter puts on a pty to the outstation simulator.
#include "support/RecordingSink.h"
#include "support/ScriptedCommsDriver.h"
#include "support/SerialLink.h"
#include "support/TempProgramFolder.h"

#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int scriptCount = 60;
constexpr int linesPerScript = 1000;

// A sink that counts and drops: the window's cost is not the interpreter's.
class CountingSink : public NotificationSink {
public:
    void post(uint32_t, intptr_t, intptr_t) override { ++count; }
    intptr_t send(uint32_t, intptr_t, intptr_t) override
    {
        ++count;
        return 0;
    }
    std::atomic<uint64_t> count{0};
};

void writeScript(const std::filesystem::path &path, const std::vector<std::string> &lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto &line : lines)
        out << line << "\r\n";
}

// Waits for the end of a run.
bool waitForEnd(Processor &processor, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (processor.isRunning() || processor.getState() != ProcessorState::Halted) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void BM_LoadSixtyScripts(benchmark::State &state)
{
    TempProgramFolder folder;
    auto sink = std::make_shared<CountingSink>();
    Signaller::setSink(sink);
    const std::filesystem::path scripts = folder.path() / "Data" / "Script";
    std::filesystem::create_directories(scripts);
    std::vector<std::string> main;
    for (int s = 1; s < scriptCount; ++s)
        main.push_back("CALLSCRIPT \"sub" + std::to_string(s) + ".scr\"");
    for (int s = 0; s < scriptCount; ++s) {
        std::vector<std::string> lines = s == 0 ? main : std::vector<std::string>();
        for (int i = static_cast<int>(lines.size()); i < linesPerScript; ++i)
            lines.push_back(i % 10 == 0 ? "LABEL l" + std::to_string(i)
                                        : "@A := @A + " + std::to_string(i) + " * (@B - 3) / 7");
        writeScript(scripts / (s == 0 ? std::string("main.scr") : "sub" + std::to_string(s) + ".scr"), lines);
    }
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    processor.setMode(Parser::SerialScriptMode);
    for (auto _ : state) {
        if (!processor.openScript((scripts / "main.scr").string()))
            state.SkipWithError("the scripts did not load");
    }
    state.counters["lines"] = static_cast<double>(scriptCount * (linesPerScript + 1));
    state.counters["notifications"] =
        benchmark::Counter(static_cast<double>(sink->count.load()), benchmark::Counter::kAvgIterations);
    Signaller::setSink(nullptr);
    Configuration::destroyInstance();
}
BENCHMARK(BM_LoadSixtyScripts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FastSequenceLinesPerSecond(benchmark::State &state)
{
    const int exchanges = static_cast<int>(state.range(0));
    TempProgramFolder folder;
    auto sink = std::make_shared<CountingSink>();
    Signaller::setSink(sink);
    const std::filesystem::path path = folder.path() / "fast.scr";
    writeScript(path, {"FASTSEQ 1", "LABEL loop", "STATREQ 1 ?", "@A := @A + 1",
                       "IF @A < " + std::to_string(exchanges) + " THEN loop"});
    ScriptedCommsDriver driver;
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    ScriptManager manager(&driver, &processor);
    manager.attachToDriver();
    processor.setScriptManager(&manager);
    processor.setMode(Parser::SerialScriptMode);
    if (!processor.openScript(path.string()))
        state.SkipWithError("the script did not load");
    // The driver's thread answers each frame the moment it is queued.
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop)
            if (!driver.answerNext())
                std::this_thread::yield();
    });
    for (auto _ : state) {
        processor.reset();
        processor.start(0);
        const auto start = Clock::now();
        processor.startScript(false);
        if (!waitForEnd(processor, 60000))
            state.SkipWithError("the run did not end");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    stop = true;
    answering.join();
    const double lines = 2.0 + 3.0 * exchanges;
    state.counters["lines_per_s"] =
        benchmark::Counter(lines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Signaller::setSink(nullptr);
    Configuration::destroyInstance();
}
BENCHMARK(BM_FastSequenceLinesPerSecond)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Frames without a reply, one per line under FASTSEQ, to a silent device on the pty: the time
// between the arrival of one frame and the next at the simulator. Argument 1: RS485, where the
// driver itself starts transmissions at least 7 ms apart; 0: RS232, where only the interpreter and
// the driver's pass stand between two frames.
void BM_FrameGapOnPty(benchmark::State &state)
{
    constexpr int frames = 500;
    SerialLink::Options options;
    options.timing = "SerialRetries=0\nSerialReplyTimeout=50\nInterCharacterTimeout=5\nInterPacketDelay=0\n";
    options.serial = std::string("CommsMode=") + (state.range(0) ? "RS485" : "RS232") +
                     "\nBaudRate=115200\nParity=NONE\nStopBits=1\n";
    SerialLink link(options);
    link.devices.addDevice({.address = 10, .silent = true});
    Processor processor(nullptr, nullptr, nullptr, &link.settingsEvent);
    ScriptManager manager(link.driver.get(), &processor);
    manager.attachToDriver();
    processor.setScriptManager(&manager);
    processor.setMode(Parser::SerialScriptMode);
    const std::filesystem::path path = link.folder.path() / "gap.scr";
    writeScript(path, {"FASTSEQ 1", "LABEL loop", "STATREQ 12o", "@A := @A + 1",
                       "IF @A < " + std::to_string(frames) + " THEN loop"});
    link.start();
    if (!processor.openScript(path.string()))
        state.SkipWithError("the script did not load");
    std::vector<double> gapsUs;
    for (auto _ : state) {
        link.devices.clearReceived();
        processor.reset();
        processor.start(0);
        processor.startScript(false);
        if (!waitForEnd(processor, 60000))
            state.SkipWithError("the run did not end");
        const auto received = link.devices.received();
        for (std::size_t i = 1; i < received.size(); ++i)
            gapsUs.push_back(
                std::chrono::duration<double, std::micro>(received[i].at - received[i - 1].at).count());
    }
    processor.stop(5000);
    std::sort(gapsUs.begin(), gapsUs.end());
    if (!gapsUs.empty()) {
        state.counters["gap_median_us"] = gapsUs[gapsUs.size() / 2];
        state.counters["gap_p99_us"] = gapsUs[gapsUs.size() * 99 / 100];
        state.counters["gap_max_us"] = gapsUs.back();
    }
    link.driver->stop(5000);
}
BENCHMARK(BM_FrameGapOnPty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
