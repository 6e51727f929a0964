#pragma once
#include "components/AspectSequencer.h"
#include "components/WindowSequenceTimers.h"

#include <QImage>
#include <QWidget>

#include <string>

// A sign picture whose aspect is requested by its code and changed by the count-down and RE-end
// sequencing: the intelligent indicator and the MS3 and MS4 signs that carry one. The picture kind
// gives GetAspectLookup, showSequencedPicture (draw the step's picture now) and its lantern value.
// The sequencing runs on the picture's own timers unless a timer service is given.
template <typename Picture> class SequencedMimic : public Picture {
public:
    explicit SequencedMimic(QWidget *parent, SequenceTimerService *timers)
        : Picture(parent), m_ownTimers([this](int id) { sequenceTimerExpired(id); }),
          m_sequencer(timers ? *timers : m_ownTimers,
                      [this](int, const std::string &mnemonic, std::string &) {
                          const auto *lookup = this->GetAspectLookup();
                          const QImage *picture = lookup ? lookup->lookupAspect(mnemonic) : nullptr;
                          if (picture)
                              this->showSequencedPicture(picture);
                          return picture != nullptr;
                      })
    {
    }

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
    // Requests a code with the kind's lantern value; delay is the seconds until it shows.
    bool requestAspect(int code, int lanterns, int &delay, std::string &message)
    {
        if (!this->GetAspectLookup()) {
            message = "aspect lookup is not defined.";
            return false;
        }
        this->setLanternValue(lanterns);
        return m_sequencer.SetAspect(code, delay, message);
    }
    // Shows one code at once; the lanterns stay as they were when it cannot be shown.
    bool showCode(int code, int lanterns, std::string &message)
    {
        const int before = this->lanternValue();
        this->setLanternValue(lanterns);
        if (m_sequencer.SetSAC(code, message))
            return true;
        this->setLanternValue(before);
        return false;
    }
    // Every new window starts from the default step time; callers set theirs afterwards.
    void CreateWnd() override
    {
        m_sequencer.SetCountDownDelay(AspectSequencer::defaultCountDownDelay);
        Picture::CreateWnd();
    }

private:
    WindowSequenceTimers m_ownTimers;
    AspectSequencer m_sequencer;
};
