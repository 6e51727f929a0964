#pragma once
#include "components/SequencedMimic.h"
#include "components/TMS3Mimic.h"

// An MS3 sign with an integrated intelligent indicator: the MS3 picture, with the aspect requested
// by its code and changed by the count-down and RE-end sequencing. The sequencing runs in every
// display state; the aspect is drawn only in the states that show it.
class TMS3IntMimic : public SequencedMimic<TMS3Mimic> {
public:
    enum MS3IntLanternState { lsMS3IntOff, lsMS3IntRed, lsMS3IntAmber };
    enum MS3IntState { MS3IntAllText, MS3IntOff, MS3IntPartEMI, MS3IntBoth };

    explicit TMS3IntMimic(QWidget *parent = nullptr, SequenceTimerService *timers = nullptr)
        : SequencedMimic(parent, timers)
    {
    }

    bool SetAspect(int code, MS3IntLanternState lanterns, int &delay, std::string &message)
    {
        return requestAspect(code, lanterns, delay, message);
    }
    bool SetSAC(int code, MS3IntLanternState lanterns, std::string &message)
    {
        return showCode(code, lanterns, message);
    }
    MS3IntState GetMS3IntState() const { return static_cast<MS3IntState>(GetMS3State()); }
    void SetMS3IntState(MS3IntState display) { SetMS3State(static_cast<MS3State>(display)); }
    int GetMinMS3IntWidth() const { return GetMinMS3Width(); }
};
