#pragma once
#include "components/SequenceTimerService.h"

#include <QTimer>

#include <functional>

// The sequencing timers of an intelligent indicator picture, as Qt timers on the GUI thread.
class WindowSequenceTimers : public SequenceTimerService {
public:
    explicit WindowSequenceTimers(std::function<void(int id)> expired);

    void start(int id, int milliseconds) override;
    void stop(int id) override;

private:
    QTimer *timerOf(int id);

    QTimer m_countDownTimer;
    QTimer m_reEndTimer;
};
