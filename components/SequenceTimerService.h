#pragma once

// The two timers of the aspect sequencing, given to the engine so that tests can run them on a
// fake clock; the pictures use window timers.
class SequenceTimerService {
public:
    enum TimerId { countDownTimer = 3, reEndTimer = 4 };

    virtual ~SequenceTimerService() = default;
    // (Re)starts the timer; it fires every `milliseconds` until stopped.
    virtual void start(int id, int milliseconds) = 0;
    virtual void stop(int id) = 0;
};
