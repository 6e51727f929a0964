// The script log: the cost of one line (the file opened, appended to and closed every time) and a
// script of 1,000 report lines run from start to end.
#include "support/TempProgramFolder.h"

#include "core/settings/Configuration.h"
#include "script/Processor.h"
#include "statistics/CommsStatistics.h"
#include "statistics/DynamicStatistics.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each call is timed on its own; the samples are sorted afterwards and reported as median, 99th
// percentile and maximum.
void BM_ScriptLogLine(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    TempProgramFolder folder;
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    const std::string line = "Status of 012 after set 17: aspect as set, lanterns off, 123 replies";
    std::vector<double> microseconds;
    // Reserving keeps the vector from reallocating between iterations. 200,000 is ten times the
    // 20,000 iterations registered below.
    microseconds.reserve(200000);
    for (auto _ : state) {
        const auto start = Clock::now();
        processor.writeLogLine(line);
        // The clock is read before push_back, so only writeLogLine is in each sample.
        microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // A line that did not reach the file costs less than one that did.
    if (const std::string why = processor.getLogWriteErrorText();
        !require(state, why.empty(), "the script log was not written: " + why)) {
        // Configuration is destroyed on this early return as well as at the normal end.
        Configuration::destroyInstance();
        return;
    }
    std::sort(microseconds.begin(), microseconds.end());
    // With 20,000 samples the median is index 10,000 and the 99th percentile index 19,800.
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
    state.counters["max_us"] = microseconds.back();
    Configuration::destroyInstance();
    state.SetLabel("goal: 99th percentile under 1 ms");
}
BENCHMARK(BM_ScriptLogLine)->Iterations(20000);

// 1,000 report lines: communication counters, message counts and script statistics of one
// address, each report many log lines.
void BM_ThousandLineReportScript(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    TempProgramFolder folder;
    const std::filesystem::path path = folder.path() / "report.scr";
    {
        std::ofstream out(path, std::ios::binary);
        // The script is these three lines followed by 1,000 reports, so each of the five reports
        // appears 200 times.
        out << "FASTSEQ 1\r\nDEFINESTAT \"a\"\r\nDEFINESTAT \"b\"\r\n";
        const char *const reports[] = {"LOGHEADER", "LOGCOMMSSTATS 5", "LOGMSGSTATS ALL", "LOGDYNAMICSTATS 5",
                                       "LOG \"line @A\""};
        for (int i = 0; i < 1000; ++i)
            out << reports[i % 5] << "\r\n";
    }
    // This puts 100 counts on address 5, cycling through the event kinds, so LOGCOMMSSTATS 5 has
    // figures to write.
    for (int i = 0; i < 100; ++i)
        CommsStatistics::getInstance()->increment(5, i % CommsStatistics::eventCount);
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    processor.setMode(Parser::SerialScriptMode);
    // Without its script the loop below does not run; the singletons go all the same.
    require(state, processor.openScript(path.string()), "the script did not load");
    for (auto _ : state) {
        // Clearing the statistics gives every run the same starting statistics for
        // LOGDYNAMICSTATS.
        DynamicStatistics::getInstance()->clear();
        processor.reset();
        processor.start(0);
        const auto start = Clock::now();
        processor.startScript(false);
        // The deadline is one minute after the start, polled every 100 µs.
        const auto end = start + std::chrono::minutes(1);
        while ((processor.isRunning() || processor.getState() != ProcessorState::Halted) &&
               Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The manual time runs from just before startScript to the end or the deadline, so reset
        // and start are left out.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // A run that reached the deadline fails here rather than being reported as a time.
        if (!require(state, Clock::now() < end, "the script did not end within a minute") ||
            !require(state, !processor.hasRuntimeErrors(), "the script failed"))
            break;
        if (const std::string why = processor.getLogWriteErrorText();
            !require(state, why.empty(), [&] { return "the script log was not written: " + why; }))
            break;
    }
    // A break can leave a run going, so the processor is stopped before the singletons it reports
    // from are destroyed.
    processor.stop(5000);
    Configuration::destroyInstance();
    CommsStatistics::destroyInstance();
    DynamicStatistics::destroyInstance();
    state.SetLabel("goal: none set (end to end)");
}
// UseManualTime makes the reported time the one set by SetIterationTime.
BENCHMARK(BM_ThousandLineReportScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
