#pragma once
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

// A handled signal, as the program's own ending signals are, for a test of the waits they
// interrupt: a handler that only counts its calls is installed for the test's life (with or
// without SA_RESTART), and the action it replaced is put back after. Nothing else in the suite
// (the test framework, the sanitizers, Qt) uses the signal.
class InterruptingSignal {
public:
    static constexpr int number = SIGUSR1;

    explicit InterruptingSignal(bool restart)
    {
        s_calls = 0;
        struct sigaction handler {};
        handler.sa_handler = [](int) { s_calls.fetch_add(1); };
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = restart ? SA_RESTART : 0;
        EXPECT_EQ(::sigaction(number, &handler, &m_previous), 0);
    }
    ~InterruptingSignal() { ::sigaction(number, &m_previous, nullptr); }
    InterruptingSignal(const InterruptingSignal &) = delete;
    InterruptingSignal &operator=(const InterruptingSignal &) = delete;

    static int calls() { return s_calls.load(); }

private:
    static inline std::atomic<int> s_calls{0};
    static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");
    struct sigaction m_previous {};
};

// A wait run on a thread of its own, which the test interrupts with the signal while the thread is
// seen blocked in a poll (its kernel stack says so), not merely busy somewhere before it.
class WaitingThread {
public:
    explicit WaitingThread(std::function<bool()> wait)
        : m_thread([this, wait = std::move(wait)] {
              m_tid = static_cast<pid_t>(::syscall(SYS_gettid));
              m_result = wait();
              m_done = true;
          })
    {
    }
    ~WaitingThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    WaitingThread(const WaitingThread &) = delete;
    WaitingThread &operator=(const WaitingThread &) = delete;

    // Signals the thread each time it is seen in its wait, `times` times or until the wait ended (as
    // a wait that takes an interruption for its end does at the first): how many interruptions
    // landed in the wait.
    int interrupt(int times)
    {
        int landed = 0;
        while (landed < times) {
            if (!waitUntil([this] { return m_done.load() || isPolling(); }) || m_done)
                break;
            const int before = InterruptingSignal::calls();
            ::pthread_kill(m_thread.native_handle(), InterruptingSignal::number);
            if (!waitUntil([&] { return InterruptingSignal::calls() > before; }))
                break;
            ++landed;
        }
        return landed;
    }
    // Signals the thread each time it is seen in its wait, until the wait ends (within the patience):
    // whether it ended, and having been interrupted at least once.
    bool interruptUntilEnded()
    {
        int landed = 0;
        const bool ended = waitUntil([&] {
            if (!m_done && isPolling()) {
                const int before = InterruptingSignal::calls();
                ::pthread_kill(m_thread.native_handle(), InterruptingSignal::number);
                if (waitUntil([&] { return InterruptingSignal::calls() > before; }))
                    ++landed;
            }
            return m_done.load();
        });
        return ended && landed > 0;
    }
    // The wait's result, once it has ended (within the patience; false when it did not).
    bool result()
    {
        if (!waitUntil([this] { return m_done.load(); }))
            return false;
        m_thread.join();
        return m_result;
    }

private:
    // The thread is blocked in poll or ppoll: the first field of its syscall file is the call's number.
    bool isPolling() const
    {
        if (m_tid == 0)
            return false;
        std::ifstream file("/proc/self/task/" + std::to_string(m_tid.load()) + "/syscall");
        std::string call;
        if (!(file >> call))
            return false;
#ifdef SYS_poll
        if (call == std::to_string(SYS_poll))
            return true;
#endif
        return call == std::to_string(SYS_ppoll);
    }

    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_done{false};
    bool m_result = false;
    std::thread m_thread;
};
