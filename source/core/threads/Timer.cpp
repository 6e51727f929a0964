/*
 * Measures time in counts of the platform performance counter. While running, the elapsed value is
 * now minus the start count; once stopped, it is the stored count. Conversions to milliseconds or
 * microseconds scale by the counter frequency.
 */
#include "core/threads/Timer.h"

#include "platform/Clock.h"

namespace {
// Counts are converted in 128-bit arithmetic so that the multiply-before-divide never wraps.
uint64_t countsTo(uint64_t counts, uint64_t unitsPerSecond)
{
    // Example: with a 1,000,000 Hz counter, 2,500 counts give 2,500 * 1000 / 1,000,000 = 2 ms,
    // truncated.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(counts) * unitsPerSecond /
                                 platform::performanceFrequency);
}
} // namespace

void Timer::initialiseStatics() {}
uint64_t Timer::queryFrequency() { return platform::performanceFrequency; }
bool Timer::hasPerformanceCounter() { return true; }
uint64_t Timer::getFrequency() { return platform::performanceFrequency; }
uint64_t Timer::now() { return platform::performanceCounter(); }

void Timer::start()
{
    m_running = true;
    m_startCount = now();
}

void Timer::stop()
{
    if (!m_running)
        return;
    m_elapsedCount = now() - m_startCount;
    m_running = false;
}

void Timer::advanceStart(uint64_t milliseconds)
{
    if (!m_running)
        return;
    // Moving the start later shortens the running elapsed time by that many milliseconds,
    // converted to counts.
    m_startCount += static_cast<uint64_t>(static_cast<unsigned __int128>(milliseconds) *
                                          platform::performanceFrequency / 1000);
}

uint64_t Timer::elapsedCounts() const { return m_running ? now() - m_startCount : m_elapsedCount; }

uint64_t Timer::getElapsedMs() const { return countsTo(elapsedCounts(), 1000); }

uint64_t Timer::getElapsedUs() const { return countsTo(elapsedCounts(), 1'000'000); }

uint32_t Timer::restart()
{
    const uint64_t fresh = now();
    const uint64_t counts = m_running ? fresh - m_startCount : m_elapsedCount;
    m_startCount = fresh;
    m_running = true;
    return static_cast<uint32_t>(countsTo(counts, 1'000'000));
}

void Timer::reset()
{
    m_running = false;
    m_startCount = 0;
    m_elapsedCount = 0;
}

void Timer::resume()
{
    if (m_running)
        return;
    // The start is set back by the time already counted, so the elapsed time carries on from where
    // stop() left it.
    m_startCount = now() - m_elapsedCount;
    m_running = true;
}
