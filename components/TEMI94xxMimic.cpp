#include "components/TEMI94xxMimic.h"

TEMI94xxMimic::TEMI94xxMimic(QWidget *parent, SequenceTimerService *timers)
    : TEMIMimic(parent), m_ownTimers([this](int id) { sequenceTimerExpired(id); }),
      m_sequencer(timers ? *timers : m_ownTimers, [this](int, const std::string &mnemonic, std::string &) {
          const QImage *picture = GetAspectLookup() ? GetAspectLookup()->lookupAspect(mnemonic) : nullptr;
          if (picture)
              showPicture(picture);
          return picture != nullptr;
      })
{
}

bool TEMI94xxMimic::SetAspect(int code, EMI94xxLanternState lanterns, int &delay, std::string &message)
{
    if (!GetAspectLookup()) {
        message = "aspect lookup is not defined.";
        return false;
    }
    SetLanternState(static_cast<LanternState>(lanterns));
    return m_sequencer.SetAspect(code, delay, message);
}

bool TEMI94xxMimic::SetSAC(int code, EMI94xxLanternState lanterns, std::string &message)
{
    const LanternState before = GetLanternState();
    SetLanternState(static_cast<LanternState>(lanterns));
    if (m_sequencer.SetSAC(code, message))
        return true;
    SetLanternState(before);
    return false;
}

void TEMI94xxMimic::CreateWnd()
{
    // Every new window starts from the default step time; callers set theirs afterwards.
    m_sequencer.SetCountDownDelay(AspectSequencer::defaultCountDownDelay);
    TEMIMimic::CreateWnd();
}
