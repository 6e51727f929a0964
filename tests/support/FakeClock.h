#pragma once
#include "platform/Clock.h"

#include <atomic>
#include <cstdint>

// Installs itself as the process-wide clock for its lifetime; time moves only when advanced.
class FakeClock : public platform::ClockSource {
public:
    explicit FakeClock(uint64_t startNs = 1'000'000'000ULL) : m_now(startNs) { platform::setClockSource(this); }
    ~FakeClock() override { platform::setClockSource(nullptr); }
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    uint64_t nowNanoseconds() override { return m_now.load(); }
    void advanceMs(uint64_t ms) { m_now += ms * 1'000'000ULL; }
    void advanceUs(uint64_t us) { m_now += us * 1'000ULL; }
    void setNs(uint64_t ns) { m_now = ns; }
    // Sets the clock so that the tick count reads the given value.
    void setTickCount(uint32_t tick) { m_now = static_cast<uint64_t>(tick) * 1'000'000ULL; }

private:
    std::atomic<uint64_t> m_now;
};
