/*
 * Implements SequenceTimerService on a simulated millisecond clock so tests control exactly when
 * timers fire. start records a timer's period and its first due time, stop removes it, and running
 * reports whether an id is still scheduled. advance moves the clock forward by firing the earliest
 * due timer again and again until none falls due by the target time. Each fired timer is
 * rescheduled one period on before its handler runs, so a handler that stops or restarts timers
 * takes effect at once, and the clock always ends exactly at the target.
 */
#pragma once
#include "components/SequenceTimerService.h"

#include <functional>
#include <map>

// Timers on a fake clock: advance() fires every timer that falls due, in time order, through
// the handler given.
class FakeTimerService : public SequenceTimerService {
public:
    // This may be left empty, in which case timers still fall due and are rescheduled but nobody
    // is told.
    std::function<void(int id)> onFire;

    // Starting an id that is already running replaces its schedule, counting from the current fake
    // time.
    void start(int id, int milliseconds) override { m_timers[id] = {milliseconds, m_now + milliseconds}; }
    void stop(int id) override { m_timers.erase(id); }
    bool running(int id) const { return m_timers.count(id) != 0; }

    void advance(long long milliseconds)
    {
        const long long end = m_now + milliseconds;
        for (;;) {
            int next = -1;
            // Starting one past `end` admits only timers due at or before `end`. When two timers
            // are due at once the lower id fires first, because the map runs in ascending order
            // and the test is strict.
            long long due = end + 1;
            // The map is rescanned on every pass, so timers the handler starts or stops are seen
            // at once.
            for (const auto &[id, timer] : m_timers)
                if (timer.due < due) {
                    due = timer.due;
                    next = id;
                }
            if (next < 0)
                break;
            m_now = due;
            // Rescheduling comes before onFire so that a stop or start inside the handler is the
            // last word, not overwritten afterwards.
            m_timers[next].due = due + m_timers[next].period;
            if (onFire)
                onFire(next);
        }
        // The clock lands at `end` even when no timer fired.
        m_now = end;
    }

private:
    struct Timer {
        long long period;
        long long due;
    };
    std::map<int, Timer> m_timers;
    long long m_now = 0;
};
