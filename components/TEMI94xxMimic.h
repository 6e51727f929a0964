#pragma once
#include "components/AspectSequencer.h"
#include "components/TEMIMimic.h"
#include "components/WindowSequenceTimers.h"

// An intelligent indicator: the matrix indicator's picture, with the aspect requested by its code
// and changed by the count-down and RE-end sequencing. The sequencing runs on the picture's own
// timers unless a timer service is given.
class TEMI94xxMimic : public TEMIMimic {
    Q_OBJECT
public:
    enum EMI94xxLanternState { lsEMI94xxOff, lsEMI94xxRed, lsEMI94xxAmber };

    explicit TEMI94xxMimic(QWidget *parent = nullptr, SequenceTimerService *timers = nullptr);

    // Requests a code; delay is the seconds until it shows (for "RE", until "OFF" follows).
    bool SetAspect(int code, EMI94xxLanternState lanterns, int &delay, std::string &message);
    // Shows one code at once.
    bool SetSAC(int code, EMI94xxLanternState lanterns, std::string &message);
    void CountdownDelay(int from, int to, int &delay) { m_sequencer.CountdownDelay(from, to, delay); }
    int GetAspect() const { return m_sequencer.GetAspect(); }
    static std::string getMnemonic(int code) { return AspectSequencer::getMnemonic(code); }
    // A timer of the sequencing has fired (the picture's own timers call it too).
    void sequenceTimerExpired(int id) { m_sequencer.timerExpired(id); }

    int GetCountDownDelay() const { return m_sequencer.GetCountDownDelay(); }
    void SetCountDownDelay(int seconds) { m_sequencer.SetCountDownDelay(seconds); }
    int GetREENDDelay() const { return m_sequencer.GetREENDDelay(); }
    void SetREENDDelay(int seconds) { m_sequencer.SetREENDDelay(seconds); }
    bool GetCountDownEnabled() const { return m_sequencer.GetCountDownEnabled(); }
    void SetCountDownEnabled(bool enabled) { m_sequencer.SetCountDownEnabled(enabled); }
    bool GetActualAspectEnabled() const { return m_sequencer.GetActualAspectEnabled(); }
    void SetActualAspectEnabled(bool enabled) { m_sequencer.SetActualAspectEnabled(enabled); }

protected:
    void CreateWnd() override;
    bool refreshTrackedOnPress() const override { return false; }

private:
    WindowSequenceTimers m_ownTimers;
    AspectSequencer m_sequencer;
};
