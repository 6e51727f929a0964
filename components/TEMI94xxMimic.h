#pragma once
#include "components/SequencedMimic.h"
#include "components/TEMIMimic.h"

// An intelligent indicator: the matrix indicator's picture, with the aspect requested by its code
// and changed by the count-down and RE-end sequencing.
class TEMI94xxMimic : public SequencedMimic<TEMIMimic> {
public:
    enum EMI94xxLanternState { lsEMI94xxOff, lsEMI94xxRed, lsEMI94xxAmber };

    explicit TEMI94xxMimic(QWidget *parent = nullptr, SequenceTimerService *timers = nullptr)
        : SequencedMimic(parent, timers)
    {
    }

    // Requests a code; delay is the seconds until it shows (for "RE", until "OFF" follows).
    bool SetAspect(int code, EMI94xxLanternState lanterns, int &delay, std::string &message)
    {
        return requestAspect(code, lanterns, delay, message);
    }
    // Shows one code at once.
    bool SetSAC(int code, EMI94xxLanternState lanterns, std::string &message)
    {
        return showCode(code, lanterns, message);
    }

protected:
    bool refreshTrackedOnPress() const override { return false; }
};
