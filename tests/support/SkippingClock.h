#pragma once
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// Installs itself as the process-wide clock for its lifetime. It runs with the real monotonic clock
// and jumps ahead when told: every time-out runs as it would, and a test can end one that it means
// to wait out without waiting for it. Unlike FakeClock it never stands still, so the waits that a
// test does not skip (a status delay, a step of a run) pass as usual.
//
// Install it before anything that starts a time-out, and remove it after everything that may still
// look at one: the time goes back by what was skipped when it goes.
class SkippingClock : public platform::ClockSource {
public:
    SkippingClock() { platform::setClockSource(this); }
    ~SkippingClock() override { platform::setClockSource(nullptr); }
    SkippingClock(const SkippingClock &) = delete;
    SkippingClock &operator=(const SkippingClock &) = delete;

    uint64_t nowNanoseconds() override
    {
        const auto real = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(real).count()) +
               m_skippedNs.load();
    }
    void skipMs(uint64_t ms) { m_skippedNs += ms * 1'000'000ULL; }

private:
    std::atomic<uint64_t> m_skippedNs{0};
};
