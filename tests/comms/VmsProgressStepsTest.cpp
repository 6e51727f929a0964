/*
 * Tests the pure timing helpers in vmsProgressSteps. effectiveInterval turns negative intervals
 * into 0, and stepInterval is a hundredth of the interval but never below shortestStepMs.
 * percentDone gives whole percent clamped to 0..100 and treats a non-positive interval as
 * finished.
 */
#include "comms/manager/VmsProgressSteps.h"

#include <gtest/gtest.h>

using namespace vmsProgressSteps;

TEST(VmsProgressSteps, TheStepTimerIsAHundredthOfTheIntervalButNeverSpins)
{
    struct Case {
        int interval;
        int effective;
        int step;
    };
    const Case cases[] = {
        {5000, 5000, 50},
        {10000, 10000, 100},
        {1000, 1000, 10},
        // Below a second the step stays at its shortest instead of reaching 0 ms.
        {99, 99, shortestStepMs},
        {0, 0, shortestStepMs},
        {-20, 0, shortestStepMs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(effectiveInterval(c.interval), c.effective) << c.interval;
        EXPECT_EQ(stepInterval(c.interval), c.step) << c.interval;
    }
}

TEST(VmsProgressSteps, TheBarShowsWholePercentAndAZeroIntervalIsDoneAtOnce)
{
    struct Case {
        int64_t elapsed;
        int interval;
        int percent;
    };
    // 2549 of 5000 is 50.98 percent, which comes back as 50, so the value is truncated; negative
    // elapsed time gives 0 and overrun time gives 100.
    const Case cases[] = {
        {0, 5000, 0},      {50, 5000, 1}, {2549, 5000, 50}, {5000, 5000, 100},
        {9000, 5000, 100}, {-5, 5000, 0}, {0, 0, 100},      {7, -1, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(percentDone(c.elapsed, c.interval), c.percent) << c.elapsed << " of " << c.interval;
}
