/*
 * Derives the tick count and the performance counter from one nanosecond scale. The scale comes
 * from an installed source when one is set, and from CLOCK_MONOTONIC otherwise.
 */
#include "platform/Clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace platform {
namespace {
std::atomic<ClockSource *> g_source{nullptr};

uint64_t realNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ULL + static_cast<uint64_t>(ts.tv_nsec);
}
} // namespace

void setClockSource(ClockSource *source) { g_source.store(source); }

uint64_t monotonicNanoseconds()
{
    ClockSource *source = g_source.load();
    return source ? source->nowNanoseconds() : realNanoseconds();
}

// The cast keeps the low 32 bits, so after 4'294'967'295 ms the count starts again at 0.
uint32_t tickCount() { return static_cast<uint32_t>(monotonicNanoseconds() / 1'000'000ULL); }

// Each count is 1'000'000'000 / performanceFrequency = 100 ns, so one second (10^9 ns) reads as
// 10'000'000 counts.
uint64_t performanceCounter() { return monotonicNanoseconds() / (1'000'000'000ULL / performanceFrequency); }

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace platform
