#include "core/threads/Active.h"

#include "core/threads/CurrentWorker.h"
#include "core/threads/Lock.h"
#include <chrono>
#include "platform/Clock.h"
#include "platform/ThreadPriority.h"
#include "platform/Trace.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr uint32_t destructorStopTimeoutMs = 60000;
constexpr uint32_t afterStopPauseMs = 20;
} // namespace

Active::~Active()
{
    stopAndWait();
}

void Active::stopAndWait()
{
    if (!stop(destructorStopTimeoutMs))
        platform::trace("Active: worker did not stop in time; waiting for it before it is freed");
    if (m_thread.joinable())
        m_thread.join();
}

int Active::threadEntry(Active *self, int priority)
{
    if (!self)
        return 0;
    {
        Lock lock(self->m_lock);
        self->m_threadId = static_cast<uint32_t>(syscall(SYS_gettid));
    }
    platform::setCurrentThreadPriority(priority);
    // Known on its own thread, so that waits deep inside (a send to the GUI) wake on a stop.
    CurrentWorker::Scope scope(self);
    const int result = self->run();
    self->setFinished(true);
    return result;
}

void Active::joinIfEnded()
{
    // A thread that ended by itself is joined before a new one takes its place.
    if (m_thread.joinable() && isFinished())
        m_thread.join();
}

bool Active::start(int priority)
{
    if (isRunning())
        return false;
    joinIfEnded();
    if (m_thread.joinable())
        return false; // an earlier thread that was not stopped in time still runs
    {
        Lock lock(m_lock);
        m_finished = false;
        m_running = true;
        m_stopRequested = false;
    }
    try {
        m_thread = std::thread(&Active::threadEntry, this, priority);
    } catch (...) {
        Lock lock(m_lock);
        m_running = false;
        return false;
    }
    return true;
}

bool Active::stop(uint32_t timeoutMs)
{
    if (!isRunning()) {
        joinIfEnded();
        return true;
    }
    requestStop();
    // The stop wait runs on the real clock: a fake clock installed by a test must not stall it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!isFinished() && std::chrono::steady_clock::now() < deadline)
        platform::sleepMs(1);
    const bool ended = isFinished();
    if (ended) {
        if (m_thread.joinable())
            m_thread.join();
        Lock lock(m_lock);
        m_threadId = 0;
    } else {
        platform::tracef("Active: thread %u did not stop within %u ms", getThreadId(), timeoutMs);
    }
    platform::sleepMs(afterStopPauseMs);
    return ended;
}

bool Active::isStopRequested() const
{
    Lock lock(m_lock);
    return m_stopRequested;
}

void Active::requestStop()
{
    Lock lock(m_lock);
    m_stopRequested = true;
}

void Active::setStopRequested(bool value)
{
    Lock lock(m_lock);
    m_stopRequested = value;
}

bool Active::isRunning() const
{
    Lock lock(m_lock);
    return m_running;
}

bool Active::isFinished() const
{
    Lock lock(m_lock);
    return m_finished;
}

void Active::setFinished(bool value)
{
    Lock lock(m_lock);
    m_finished = value;
    m_running = !value;
}

uint32_t Active::getThreadId() const
{
    Lock lock(m_lock);
    return m_threadId;
}
