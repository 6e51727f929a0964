#include "components/WindowSequenceTimers.h"

WindowSequenceTimers::WindowSequenceTimers(std::function<void(int id)> expired)
{
    QObject::connect(&m_countDownTimer, &QTimer::timeout, [expired] { expired(countDownTimer); });
    QObject::connect(&m_reEndTimer, &QTimer::timeout, [expired] { expired(reEndTimer); });
}

QTimer *WindowSequenceTimers::timerOf(int id)
{
    return id == countDownTimer ? &m_countDownTimer : id == reEndTimer ? &m_reEndTimer : nullptr;
}

void WindowSequenceTimers::start(int id, int milliseconds)
{
    if (QTimer *timer = timerOf(id))
        timer->start(milliseconds);
}

void WindowSequenceTimers::stop(int id)
{
    if (QTimer *timer = timerOf(id))
        timer->stop();
}
