/*
 * Runs a retry callback on a thread started on first need. arm() marks work as waiting and wakes
 * run(), which waits one interval and then calls the callback without the lock. It disarms only
 * when nothing still waits and no arm came in meanwhile.
 */
#include "core/log/LogRetry.h"

#include <chrono>

LogRetry::LogRetry(std::function<bool()> retry, int intervalMs)
    : m_retry(std::move(retry)), m_intervalMs(intervalMs)
{
}

LogRetry::~LogRetry()
{
    stop();
}

void LogRetry::arm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return;
    ++m_arms;
    if (m_armed)
        return;
    m_armed = true;
    // The thread starts on the first arm and then stays, parked on the condition variable while
    // disarmed.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_all();
}

void LogRetry::setInterval(int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_intervalMs = intervalMs > 0 ? intervalMs : 1;
    m_wake.notify_all();
}

void LogRetry::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
    }
    // join() on the calling thread itself would throw, so a stop made from within the callback
    // only sets the flag.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void LogRetry::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_armed; });
        if (m_stopping)
            return;
        // A shorter interval set meanwhile takes effect at once.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_intervalMs);
        const int interval = m_intervalMs;
        m_wake.wait_until(lock, due, [this, interval] { return m_stopping || m_intervalMs < interval; });
        if (m_stopping)
            return;
        if (m_intervalMs < interval)
            continue;
        const uint64_t arms = m_arms;
        lock.unlock();
        const bool waiting = m_retry();
        lock.lock();
        // For example, an arm during the callback moves m_arms from 5 to 6, so even a false return
        // keeps the retry armed for another round.
        if (!waiting && arms == m_arms)
            m_armed = false;
    }
}
