#pragma once
#include <algorithm>
#include <cstdint>

// The timing of the VMS progress box: the bar moves in a hundred steps of the interval and the box
// ends when the interval has run out. An interval of 0 (or less) ends at once; a short interval
// never makes the step timer run faster than shortestStepMs, so it cannot spin.
namespace vmsProgressSteps {

constexpr int stepsPerInterval = 100;
constexpr int shortestStepMs = 10;

// The interval the box runs for; 0 means "at once".
constexpr int effectiveInterval(int intervalMs)
{
    return std::max(intervalMs, 0);
}

// The period of the step timer.
constexpr int stepInterval(int intervalMs)
{
    return std::max(effectiveInterval(intervalMs) / stepsPerInterval, shortestStepMs);
}

// Whole percent done after elapsedMs, 0..100.
constexpr int percentDone(int64_t elapsedMs, int intervalMs)
{
    const int interval = effectiveInterval(intervalMs);
    if (interval == 0)
        return stepsPerInterval;
    const int64_t percent = std::max<int64_t>(elapsedMs, 0) * stepsPerInterval / interval;
    return static_cast<int>(std::min<int64_t>(percent, stepsPerInterval));
}

} // namespace vmsProgressSteps
