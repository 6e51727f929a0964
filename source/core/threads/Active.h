#pragma once
#include "core/threads/CriticalSection.h"

#include <cstdint>
#include <thread>

// The base of every worker thread. A worker's run() polls isStopRequested() at least every
// 100 ms and returns when it is set. Linux has no forced termination: a thread that does not end
// within stop()'s time-out keeps running, stop() returns false, and the object waits for it
// before it is destroyed.
class Active {
public:
    Active() = default;
    virtual ~Active();
    Active(const Active &) = delete;
    Active &operator=(const Active &) = delete;

    virtual bool start(int priority);
    virtual bool stop(uint32_t timeoutMs);

    bool isStopRequested() const;
    void requestStop();
    void setStopRequested(bool value);
    bool isRunning() const;
    bool isFinished() const;
    void setFinished(bool value);
    uint32_t getThreadId() const;

protected:
    virtual int run() = 0;

    // Subclass destructors call this first, so that run() never outlives the subclass part.
    void stopAndWait();

private:
    static int threadEntry(Active *self, int priority);
    void joinIfEnded();

    mutable CriticalSection m_lock;
    std::thread m_thread;
    bool m_stopRequested = false;
    bool m_running = false;
    uint32_t m_threadId = 0;
    bool m_finished = false;
};
