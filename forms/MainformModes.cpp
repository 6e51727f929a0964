#include "forms/Mainform.h"

#include "comms/link/IPPacketLogger.h"
#include "comms/link/IpSlaveLookup.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "forms/LinkChooser.h"
#include "forms/MessageBox.h"
#include "forms/Warnform.h"
#include "modes/ModeMachine.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

// LCC 0 and its transponder 0, where the tester configuration lives outside LCC mode, made when
// missing; then the site's live state is cleared for the new mode.
void prepareDefaultSiteRecord()
{
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (std::shared_ptr<LCC> lcc = site->getLCC(0); lcc && !lcc->getTransponder(0))
        lcc->addTransponder(0, Transponder::unknownName);
    site->reset();
}

} // namespace

void TFormMain::LeaveMode()
{
    const int left = mode();
    // The machine ends the run and unbinds the manager before any driver goes.
    m_modes->leave();
    if (left == modeTpr) {
        RadioButtonSerialConfig->setChecked(true);
    } else if (left == modeIp) {
        RadioButtonIPConfig->setChecked(true);
    }
    m_logFileName = m_logger->newLogFileName(modeOff);
    m_busy = false;
    UpdateControls();
    FollowStatusForm();
}

// Into a mode from OFF; when it cannot run here the reason is shown and the program stays in OFF.
bool TFormMain::enterMode(int mode)
{
    std::string error;
    if (m_modes->enter(mode, error)) {
        FollowStatusForm();
        return true;
    }
    showBox(error, static_cast<int>(MessageBox::Icon::Error));
    UpdateControls();
    return false;
}

// A mode whose link is not in this build: said plainly, and the program stays in OFF.
void TFormMain::EnterLinkNotBuilt(int mode)
{
    enterMode(mode);
}

void TFormMain::EnterBasicMode()
{
    if (!enterMode(modeTpr))
        return;
    RadioButtonIPConfig->setChecked(false);
    RadioButtonSerialConfig->setChecked(true);
    m_logFileName = m_logger->newLogFileName(modeTpr);
    prepareDefaultSiteRecord();
    ApplyDeviceAddress(true);
    showModeWarning();
}

void TFormMain::EnterIpMode()
{
    prepareDefaultSiteRecord();
    if (ComboBoxIP->count() == 0)
        m_ipStation = "UNKNOWN";
    if (!enterMode(modeIp))
        return;
    ComboBoxIPChange();
    m_logFileName = m_logger->newLogFileName(modeIp);
    UpdateControls();
    showModeWarning();
}

void TFormMain::EnterMonitorMode()
{
    if (!enterMode(modeMonitor5Byte))
        return;
    m_logFileName = m_logger->newLogFileName(modeMonitor5Byte);
    prepareDefaultSiteRecord();
    UpdateControls();
}

void TFormMain::ActionF2Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    LinkChooser::Offer offer;
    offer.ipAvailable = true;
    offer.lccAvailable = m_cobsLoaded;
    if (m_cobsLoaded)
        offer.preselected = LinkChooser::LccTpr;
    else if (m_ipConfigLoaded || (!m_serialConfigLoaded && RadioButtonIPConfig->isChecked()))
        offer.preselected = LinkChooser::IpSign;
    const int link = m_services.links ? m_services.links->chooseLink(offer) : LinkChooser::Cancelled;
    switch (link) {
    case LinkChooser::LccTpr:
        if (!m_cobsLoaded) {
            showBox("Please load COBS data files first!", static_cast<int>(MessageBox::Icon::Warning));
            LeaveMode();
            return;
        }
        EnterLinkNotBuilt(modeLcc);
        break;
    case LinkChooser::IpSign:
        m_ipPacketLogger->setEnabled(m_ipPacketLogger->isEnabled());
        EnterIpMode();
        break;
    case LinkChooser::TprSign:
        m_logFileName = m_logger->setRecording(m_logger->isRecording());
        EnterBasicMode();
        break;
    default:
        break;
    }
}

void TFormMain::ActionF5Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    LinkChooser::Offer offer;
    offer.lccAvailable = true;
    offer.preselected = m_cobsLoaded ? LinkChooser::LccTpr : LinkChooser::TprSign;
    const int link = m_services.links ? m_services.links->chooseLink(offer) : LinkChooser::Cancelled;
    if (link == LinkChooser::Cancelled)
        return;
    if (link == LinkChooser::LccTpr) {
        EnterLinkNotBuilt(modeMonitorHdlc);
        return;
    }
    m_logFileName = m_logger->setRecording(m_logger->isRecording());
    EnterMonitorMode();
}

void TFormMain::ActionF7Execute()
{
    if (!m_replayLogOpen)
        m_logFileName = m_logger->setRecording(m_logger->isRecording());
    LeaveMode();
}

// The script-driven modes wait for the interpreter; until it is built they say so and stay OFF.
void TFormMain::ActionF3Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    EnterLinkNotBuilt(modeDiagnostic);
}

void TFormMain::ActionF4Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    EnterLinkNotBuilt(modeTest);
}

void TFormMain::ActionF6Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    EnterLinkNotBuilt(modeScript);
}

void TFormMain::ActionShowTerminalExecute()
{
    EnterLinkNotBuilt(modeTerminal);
}

// ABORT: whatever runs in the current mode ends; in a mode without a manager there is nothing.
void TFormMain::ActionTExecute()
{
    m_modes->abortRun();
}
