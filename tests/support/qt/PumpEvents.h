#pragma once
#include "support/Patience.h"
#include <QTest>

// Handles the GUI thread's events until the condition holds or the limit (real time) runs out,
// resting between passes rather than spinning.
template <typename Condition> bool pumpEventsUntil(Condition done, int limitMs = patientWaitMs)
{
    return QTest::qWaitFor(done, limitMs);
}
