#pragma once
#include "components/AspectSequencer.h"
#include "components/TMS3Mimic.h"
#include "components/WindowSequenceTimers.h"

// An MS3 sign with an integrated intelligent indicator: the MS3 picture, with the aspect requested
// by its code and changed by the count-down and RE-end sequencing. The sequencing runs in every
// display state; the aspect is drawn only in the states that show it.
class TMS3IntMimic : public TMS3Mimic {
    Q_OBJECT
public:
    enum MS3IntLanternState { lsMS3IntOff, lsMS3IntRed, lsMS3IntAmber };
    enum MS3IntState { MS3IntAllText, MS3IntOff, MS3IntPartEMI, MS3IntBoth };

    explicit TMS3IntMimic(QWidget *parent = nullptr, SequenceTimerService *timers = nullptr);

    bool SetAspect(int code, MS3IntLanternState lanterns, int &delay, std::string &message);
    bool SetSAC(int code, MS3IntLanternState lanterns, std::string &message);
    void CountdownDelay(int from, int to, int &delay) { m_sequencer.CountdownDelay(from, to, delay); }
    int GetAspect() const { return m_sequencer.GetAspect(); }
    static std::string getMnemonic(int code) { return AspectSequencer::getMnemonic(code); }
    void sequenceTimerExpired(int id) { m_sequencer.timerExpired(id); }

    MS3IntState GetMS3IntState() const { return static_cast<MS3IntState>(GetMS3State()); }
    void SetMS3IntState(MS3IntState display) { SetMS3State(static_cast<MS3State>(display)); }
    int GetMinMS3IntWidth() const { return GetMinMS3Width(); }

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

private:
    WindowSequenceTimers m_ownTimers;
    AspectSequencer m_sequencer;
};
