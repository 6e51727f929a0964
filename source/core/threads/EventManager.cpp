/*
 * Holds one flag per event under a single mutex. setEvent raises a flag and wakes every waiter;
 * wait reports the lowest raised flag and clears it under the same mutex, so each signal is taken
 * by only one of several waiters.
 */
#include "core/threads/EventManager.h"

#include <chrono>

// A negative count is taken as 0, which makes every wait fail at once.
EventManager::EventManager(int count) : m_count(count < 0 ? 0 : count)
{
    m_events.assign(static_cast<std::size_t>(m_count), false);
}

bool EventManager::wait(uint32_t timeoutMs, int &index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_count == 0) {
        m_lastWaitFailed = true;
        m_lastWaitTimedOut = false;
        return false;
    }
    auto lowestSignalled = [this]() {
        for (int i = 0; i < m_count; ++i)
            if (m_events[static_cast<std::size_t>(i)])
                return i;
        return -1;
    };
    int found = lowestSignalled();
    // A zero time-out only polls. The predicate form of wait_for absorbs spurious wake-ups.
    if (found < 0 && timeoutMs > 0) {
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&]() {
            found = lowestSignalled();
            return found >= 0;
        });
    }
    m_lastWaitFailed = false;
    m_lastWaitTimedOut = found < 0;
    if (found < 0)
        return false;
    m_events[static_cast<std::size_t>(found)] = false;
    index = found;
    return true;
}

void EventManager::setEvent(int index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || index >= m_count)
            return;
        m_events[static_cast<std::size_t>(index)] = true;
    }
    m_changed.notify_all();
}
