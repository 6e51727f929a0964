/*
 * Lets a worker wait for the GUI's answer to one send. complete stores the first answer under the
 * mutex and wakes the waiters, and wait waits in pollMs slices so that a stop request ends it even
 * when no answer comes.
 */
#include "core/settings/PendingSend.h"

#include "core/threads/CurrentWorker.h"

#include <chrono>

void PendingSend::complete(intptr_t answer)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Later completions are ignored, so the first answer stands.
        if (m_complete)
            return;
        m_answer = answer;
        m_complete = true;
    }
    m_done.notify_all();
}

bool PendingSend::isComplete() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_complete;
}

bool PendingSend::wait(intptr_t &answer, int pollMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_complete) {
        // The worker's stop flag has a lock of its own: look at it without holding ours.
        lock.unlock();
        if (CurrentWorker::isStopRequested())
            return false;
        lock.lock();
        m_done.wait_for(lock, std::chrono::milliseconds(pollMs), [this] { return m_complete; });
    }
    answer = m_answer;
    return true;
}
