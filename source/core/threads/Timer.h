/*
 * Declares a stopwatch that holds either a running start count or a frozen elapsed count, switched
 * by start, stop, resume and restart; the static members report the platform counter and its
 * frequency.
 */
#pragma once
#include <cstdint>

// A stopwatch on the high-resolution counter.
class Timer {
public:
    Timer() = default;
    virtual ~Timer() = default;

    static void initialiseStatics();
    static uint64_t queryFrequency();
    static bool hasPerformanceCounter();
    static uint64_t getFrequency();
    static uint64_t now();

    void start();
    bool isRunning() const { return m_running; }
    void stop();
    void advanceStart(uint64_t milliseconds);
    uint64_t getElapsedMs() const;
    uint64_t getElapsedUs() const;
    uint32_t restart();
    void reset();
    void resume();

private:
    uint64_t elapsedCounts() const;

    bool m_running = false;
    uint64_t m_startCount = 0;
    uint64_t m_elapsedCount = 0;
};
