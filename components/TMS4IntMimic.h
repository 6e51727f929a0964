#pragma once
#include "components/SequencedMimic.h"
#include "components/TMS4Mimic.h"

// An MS4 sign with an integrated intelligent indicator: the MS4 picture, with the aspect requested
// by its code and changed by the count-down and RE-end sequencing; the aspect shows only in the
// display states that contain it.
class TMS4IntMimic : public SequencedMimic<TMS4Mimic> {
public:
    enum MS4IntLanternState { lsMS4IntOff, lsMS4IntRed, lsMS4IntAmber };

    explicit TMS4IntMimic(QWidget *parent = nullptr, SequenceTimerService *timers = nullptr)
        : SequencedMimic(parent, timers)
    {
    }

    MS4IntLanternState GetLanternState() const { return static_cast<MS4IntLanternState>(GetLanternsOn()); }
    void SetLanternState(MS4IntLanternState lanterns) { SetLanternsOn(lanterns); }
    void SetMS4IntFontLookup(const TMS4FontLookUp *lookup) { SetMS4FontLookup(lookup); }

    bool SetAspect(int code, MS4IntLanternState lanterns, int &delay, std::string &message)
    {
        return requestAspect(code, lanterns, delay, message);
    }
    bool SetSAC(int code, MS4IntLanternState lanterns, std::string &message)
    {
        return showCode(code, lanterns, message);
    }
};
