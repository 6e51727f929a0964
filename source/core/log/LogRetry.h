#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Retries a log's waiting entries on a timer of its own while any wait, so that they reach their
// file as soon as it can be written again, whether or not another entry comes. The thread is made
// when something first waits and ends with the object.
class LogRetry {
public:
    static constexpr int defaultIntervalMs = 1000;

    // retry() writes what it can and says whether anything still waits. It is called on the
    // retry's own thread, with no lock of the retry held.
    explicit LogRetry(std::function<bool()> retry, int intervalMs = defaultIntervalMs);
    ~LogRetry();
    LogRetry(const LogRetry &) = delete;
    LogRetry &operator=(const LogRetry &) = delete;

    // Something waits: retry every interval until nothing does. Cheap; any thread, any lock.
    void arm();
    void setInterval(int intervalMs);
    // Ends the thread (waiting for a retry in progress); arm() does nothing afterwards.
    void stop();

private:
    void run();

    std::function<bool()> m_retry;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_intervalMs;
    // Counts the arms, so that one made while a retry ran is not lost when that retry finds
    // nothing left.
    uint64_t m_arms = 0;
    bool m_armed = false;
    bool m_stopping = false;
    std::thread m_thread;
};
