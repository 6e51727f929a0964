#pragma once
#include <QTest>

// Handles the GUI thread's events until the condition holds or the limit (real time) runs out,
// resting between passes rather than spinning.
template <typename Condition> bool pumpEventsUntil(Condition done, int limitMs = 3000)
{
    return QTest::qWaitFor(done, limitMs);
}
