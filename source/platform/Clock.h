#pragma once
#include <cstdint>

// The monotonic clock behind the tick count and the performance counter. Tests install a fake
// source so that long time-outs and the 32-bit wrap of the tick count can be reached without
// sleeping.
namespace platform {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Nanoseconds on a monotonic scale.
    virtual uint64_t nowNanoseconds() = 0;
};

// Replaces the process-wide clock source; nullptr restores the real CLOCK_MONOTONIC.
void setClockSource(ClockSource *source);

uint64_t monotonicNanoseconds();

// Milliseconds, wrapping every 49.7 days like the system tick count.
uint32_t tickCount();

// The high-resolution counter and its frequency (counts per second).
uint64_t performanceCounter();
constexpr uint64_t performanceFrequency = 10'000'000;

// Sleeps on the real clock (never the fake one).
void sleepMs(uint32_t ms);

} // namespace platform
