#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

// Handles the GUI thread's events until the condition holds or the limit (real time) runs out.
template <typename Condition> bool pumpEventsUntil(Condition done, int limitMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
