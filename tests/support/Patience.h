#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// The longest a test waits for an event it expects (a frame, a notification, a window, a state).
// A passing test waits only as long as the event takes, so the bound costs nothing; it is long so
// that a loaded machine (two busy cores, the sanitizers) never outruns it and fails a sound test.
// Waits that check that something does NOT happen choose their own short time.
inline constexpr int patientWaitMs = 30000;

// The longest a run of events is waited for as a whole, however steadily its events come, so that a
// run that never ends fails saying so rather than at ctest's limit. The longest run waited for, a
// round of the interpreter's stress test, took half a minute beside six busy processes of a higher
// priority (tests/script/tests.cmake), a few times that with the sanitizers. A test that waits for a
// run needs a ctest limit above this (a folder's test_timeout in its tests.cmake).
inline constexpr int patientRunMinutes = 10;
inline constexpr int patientRunMs = patientRunMinutes * 60 * 1000;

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

namespace patience {

inline std::string durationText(int ms)
{
    if (ms % 60000 == 0)
        return std::to_string(ms / 60000) + " min";
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

} // namespace patience

// Waits until the condition holds at the end of a long run of events (frames, exchanges): the
// patience runs from the last change of progress(), so a run that a busy machine makes slow is
// waited for as long as each of its events comes within the patience, up to the run's bound. When
// it gives up, the result says which ran out (an assertion on it prints that):
// "no progress within 30 s: progress stayed at 12", or
// "still going on after 10 min: progress went from 0 to 48211".
template <typename Condition, typename Progress>
::testing::AssertionResult waitWhileProgressing(Condition done, Progress progress,
                                                int timeoutMs = patientWaitMs, int boundMs = patientRunMs)
{
    const auto first = progress();
    auto last = first;
    const auto start = std::chrono::steady_clock::now();
    const auto bound = start + std::chrono::milliseconds(boundMs);
    auto end = start + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (const auto current = progress(); current != last) {
            last = current;
            end = now + std::chrono::milliseconds(timeoutMs);
        } else if (now > end) {
            return ::testing::AssertionFailure() << "no progress within " << patience::durationText(timeoutMs)
                                                 << ": progress stayed at " << last;
        }
        if (now > bound)
            return ::testing::AssertionFailure() << "still going on after " << patience::durationText(boundMs)
                                                 << ": progress went from " << first << " to " << last;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}
