// Counting throughput of the statistics singletons: increments per second, all threads together,
// with one and with four threads counting at once (each thread for its own device, as the link
// threads do).
#include "statistics/CommsStatistics.h"
#include "statistics/DynamicStatistics.h"
#include "statistics/EMI94xxStatistics.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

std::string ipName(int thread)
{
    return "10.0.0." + std::to_string(thread + 1) + ":5000";
}

void BM_CommsIncrementByAddress(benchmark::State &state)
{
    CommsStatistics *stats = CommsStatistics::getInstance();
    // Thread index plus one, so with four threads the counts go to addresses 1 to 4, one device
    // each, and address 0 is never counted.
    const uint8_t address = static_cast<uint8_t>(state.thread_index() + 1);
    for (auto _ : state)
        stats->increment(address, CommsStatistics::PacketsTxed);
    // Each thread reports its own iterations as items, so the figure is increments a second.
    state.SetItemsProcessed(state.iterations());
    // Only thread 0 sets the label, so each run carries one label.
    if (state.thread_index() == 0)
        state.SetLabel("goal: none set (increments a second, one and four threads)");
}
// Timed against wall-clock time rather than CPU time, so the four-thread run shows how many
// increments all threads make in a second together.
BENCHMARK(BM_CommsIncrementByAddress)->Threads(1)->Threads(4)->UseRealTime();

void BM_CommsIncrementByName(benchmark::State &state)
{
    CommsStatistics *stats = CommsStatistics::getInstance();
    const std::string name = ipName(state.thread_index());
    for (auto _ : state)
        stats->incrementByName(name, CommsStatistics::PacketsTxed);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        state.SetLabel("goal: none set (increments a second, one and four threads)");
}
BENCHMARK(BM_CommsIncrementByName)->Threads(1)->Threads(4)->UseRealTime();

void BM_DeviceIncrementAspect(benchmark::State &state)
{
    EMI94xxStatistics *stats = EMI94xxStatistics::getInstance();
    const uint8_t address = static_cast<uint8_t>(state.thread_index() + 1);
    for (auto _ : state)
        stats->incrementAspect(address, 7);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        state.SetLabel("goal: none set (increments a second, one and four threads)");
}
BENCHMARK(BM_DeviceIncrementAspect)->Threads(1)->Threads(4)->UseRealTime();

void BM_DynamicIncrement(benchmark::State &state)
{
    DynamicStatistics *stats = DynamicStatistics::getInstance();
    // The stat is defined only when it is missing, so the four-thread run finds the "Loops" that
    // the one-thread run left and does not define it again.
    if (state.thread_index() == 0 && !stats->isStatDefined("Loops"))
        stats->defineStat("Loops");
    const uint8_t address = static_cast<uint8_t>(state.thread_index() + 1);
    for (auto _ : state)
        stats->increment(address, "Loops");
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        state.SetLabel("goal: none set (increments a second, one and four threads)");
}
BENCHMARK(BM_DynamicIncrement)->Threads(1)->Threads(4)->UseRealTime();

} // namespace
