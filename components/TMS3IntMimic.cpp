#include "components/TMS3IntMimic.h"

TMS3IntMimic::TMS3IntMimic(QWidget *parent, SequenceTimerService *timers)
    : TMS3Mimic(parent), m_ownTimers([this](int id) { sequenceTimerExpired(id); }),
      m_sequencer(timers ? *timers : m_ownTimers, [this](int, const std::string &mnemonic, std::string &) {
          const QImage *picture = GetAspectLookup() ? GetAspectLookup()->lookupAspect(mnemonic) : nullptr;
          if (!picture)
              return false;
          // Each step is drawn at once, unlike a plain MS3's aspect.
          showPicture(picture);
          Paint();
          return true;
      })
{
}

bool TMS3IntMimic::SetAspect(int code, MS3IntLanternState lanterns, int &delay, std::string &message)
{
    if (!GetAspectLookup()) {
        message = "aspect lookup is not defined.";
        return false;
    }
    SetLanternState(static_cast<MS3LanternState>(lanterns));
    return m_sequencer.SetAspect(code, delay, message);
}

bool TMS3IntMimic::SetSAC(int code, MS3IntLanternState lanterns, std::string &message)
{
    const MS3LanternState before = GetLanternState();
    SetLanternState(static_cast<MS3LanternState>(lanterns));
    if (m_sequencer.SetSAC(code, message))
        return true;
    SetLanternState(before);
    return false;
}

void TMS3IntMimic::CreateWnd()
{
    m_sequencer.SetCountDownDelay(AspectSequencer::defaultCountDownDelay);
    TMS3Mimic::CreateWnd();
}
