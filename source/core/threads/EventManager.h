#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// A fixed set of manual-reset events with a wait for any of them. A drivers' request codes are
// the event numbers; when several are signalled the lowest is reported first.
class EventManager {
public:
    explicit EventManager(int count);
    virtual ~EventManager() = default;
    EventManager(const EventManager &) = delete;
    EventManager &operator=(const EventManager &) = delete;

    // True when one event was signalled; index then holds its number and the event is reset.
    bool wait(uint32_t timeoutMs, int &index);
    void setEvent(int index);

    int getCount() const { return m_count; }
    bool lastWaitFailed() const { return m_lastWaitFailed; }
    bool lastWaitTimedOut() const { return m_lastWaitTimedOut; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_events;
    int m_count;
    bool m_lastWaitFailed = false;
    bool m_lastWaitTimedOut = false;
};
