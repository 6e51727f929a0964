#pragma once
#include <cstdint>

// A millisecond time-out on the tick count; differences are taken modulo 2^32 so that a
// time-out spanning the wrap of the tick count still measures correctly.
class Timeout {
public:
    Timeout() = default;
    explicit Timeout(uint32_t durationMs) : m_duration(durationMs) {}
    virtual ~Timeout() = default;

    uint32_t getDuration() const { return m_duration; }
    void setDuration(uint32_t ms) { m_duration = ms; }
    void start();
    void startFor(uint32_t ms);
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }
    bool hasExpired() const;
    bool notExpired() const { return !hasExpired(); }
    uint32_t getRemaining() const;

private:
    uint32_t m_duration = 0;
    uint32_t m_startTick = 0;
    bool m_running = false;
};
