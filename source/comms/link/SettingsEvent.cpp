#include "comms/link/SettingsEvent.h"

#include "core/threads/CurrentWorker.h"

#include <algorithm>
#include <chrono>

uint64_t SettingsEvent::request()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ++m_requested;
}

uint64_t SettingsEvent::getRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requested;
}

void SettingsEvent::complete(uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_completed = std::max(m_completed, generation);
    }
    m_changed.notify_all();
}

void SettingsEvent::abandon(uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = std::max(m_abandoned, generation);
    }
    m_changed.notify_all();
}

bool SettingsEvent::wait(uint64_t generation, uint32_t timeoutMs, uint32_t pollMs)
{
    // Real time: the wait is for another thread's work, not a protocol time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto slice = std::chrono::milliseconds(std::max<uint32_t>(pollMs, 1));
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_completed >= generation)
            return true;
        if (m_abandoned >= generation || CurrentWorker::isStopRequested())
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        m_changed.wait_until(lock, std::min(deadline, now + slice));
    }
}
