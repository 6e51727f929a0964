#pragma once
#include <chrono>
#include <thread>

// The longest a test waits for an event it expects (a frame, a notification, a window, a state).
// A passing test waits only as long as the event takes, so the bound costs nothing; it is long so
// that a loaded machine (two busy cores, the sanitizers) never outruns it and fails a sound test.
// Waits that check that something does NOT happen choose their own short time.
inline constexpr int patientWaitMs = 30000;

// Waits (bounded) until the condition holds, looking again every millisecond.
template <typename Condition> bool waitUntil(Condition done, int timeoutMs = patientWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits until the condition holds at the end of a long run of events (frames, exchanges): the
// patience runs from the last change of progress(), so a run that a busy machine makes slow is
// waited for as long as each of its events comes within the patience.
template <typename Condition, typename Progress>
bool waitWhileProgressing(Condition done, Progress progress, int timeoutMs = patientWaitMs)
{
    auto last = progress();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (const auto current = progress(); current != last) {
            last = current;
            end = now + std::chrono::milliseconds(timeoutMs);
        } else if (now > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
