#include "forms/main/TFormMain.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/link/CommsDriver.h"
#include "comms/link/IPPacketLogger.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "forms/common/FileChooser.h"
#include "forms/common/LinkChooser.h"
#include "forms/common/MessageBox.h"
#include "forms/common/TransponderChooser.h"
#include "forms/main/TFormWarning.h"
#include "forms/script/TFormScript.h"
#include "forms/script/TFormTerminal.h"
#include "modes/ModeMachine.h"
#include "platform/ProgramFolder.h"
#include "script/DynamicFunctionsManager.h"
#include "script/Processor.h"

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

// Every transponder the site data give the LCC, when no dialog asks.
std::vector<int32_t> transpondersOf(int lccNumber)
{
    std::vector<int32_t> addresses;
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(lccNumber)) {
        for (int i = 0; i < lcc->getTransponderCount() &&
                        static_cast<int>(addresses.size()) < ModeMachine::maxTransponders;
             ++i) {
            if (std::shared_ptr<Transponder> tpr = lcc->getTransponderByOrder(i))
                addresses.push_back(tpr->getAddress());
        }
    }
    return addresses;
}

struct PackageKind {
    int mode;
    const char *caption;
    const char *folder;
    const char *extension;
    const char *failure;
};
constexpr PackageKind diagnosticPackages{modeDiagnostic, "Select Diagnostics Package", "Data/Diag", ".dpk",
                                         "Diagnostic package(s) not found or could not be "
                                         "loaded.\r\n\r\nDiagnostic package: %s\r\nError Code: (306)"};
constexpr PackageKind testPackages{
    modeTest, "Select Test Package", "Data/Test", ".tpk",
    "Test package(s) not found or could not be loaded.\r\n\r\nTest package: %s\r\nError Code: (305)"};
constexpr const char *scriptFolder = "Data/Script";

std::string withName(const char *format, const std::string &name)
{
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

} // namespace

void TFormMain::LeaveMode()
{
    const int left = mode();
    // A fast poll gives the link back its settings first (the IP stations outlive the mode).
    if (m_pollActive)
        ActionTExecute();
    // The window's run ends (its timer, its flags); then the machine unbinds the manager before
    // any driver goes.
    if (m_scriptRunning)
        StopScriptThread(false);
    m_modes->leave();
    clearSerialPortNotice();
    AnnounceStatisticsMode();
    AnnounceEventMode();
    if (left == modeTpr) {
        RadioButtonSerialConfig->setChecked(true);
    } else if (left == modeIp) {
        RadioButtonIPConfig->setChecked(true);
    }
    m_logFileName = m_logger->newLogFileName(modeOff);
    m_busy = false;
    // The terminal goes with its mode (its closing finds the mode already OFF).
    if (FormTerminal->isVisible())
        FormTerminal->close();
    stopSeekOnLeave();
    // Typed statements replaced the open script in the interpreter: it is read in again.
    if (left == modeDiagnostic || left == modeTerminal) {
        m_processor->clearScripts();
        if (m_scriptOpen) {
            m_quietReload = true;
            LoadScript(m_scriptFileName);
        }
    }
    UpdateControls();
    FollowStatusForm();
}

// Into a mode from OFF; when it cannot run here the reason is shown and the program stays in OFF.
bool TFormMain::enterMode(int mode)
{
    std::string error;
    if (m_modes->enter(mode, error)) {
        AnnounceStatisticsMode();
        AnnounceEventMode();
        AnnounceEventMode();
        FollowStatusForm();
        return true;
    }
    showBox(error, static_cast<int>(MessageBox::Icon::Error));
    UpdateControls();
    return false;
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
        m_logFileName = m_sdlcLogger->setEnabled(m_sdlcLogger->isEnabled());
        EnterLccMode();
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
        m_logFileName = m_sdlcLogger->setEnabled(m_sdlcLogger->isEnabled());
        EnterHdlcMonitorMode();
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

// F3 and F4: the mode runs the functions of a package on the command buttons.
void TFormMain::ActionF3Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    m_logFileName = m_logger->setRecording(m_logger->isRecording());
    EnterDiagnosticMode();
}

void TFormMain::ActionF4Execute()
{
    if (mode() != modeOff)
        LeaveMode();
    m_logFileName = m_logger->setRecording(m_logger->isRecording());
    EnterTestMode();
}

void TFormMain::ActionF6Execute()
{
    const int left = mode();
    if (left != modeOff)
        LeaveMode();
    // Edits not yet saved in the script viewer are given up only when the engineer says so; the
    // script mode left is then entered again with a script chosen afresh.
    if (!FormScript->m_saved) {
        if (!m_services.boxes->confirm(unsavedScriptQuestion))
            return;
        m_logFileName = m_logger->setRecording(m_logger->isRecording());
        FormScript->m_saved = true;
        m_scriptChosen = false;
        if (left == modeIpScript)
            EnterIpScriptMode();
        else
            EnterScriptMode();
        return;
    }
    LinkChooser::Offer offer;
    offer.ipAvailable = true;
    if ((m_scriptOpen && m_ipScript) || (!m_scriptOpen && RadioButtonIPConfig->isChecked()))
        offer.preselected = LinkChooser::IpSign;
    const int link = m_services.links ? m_services.links->chooseLink(offer) : LinkChooser::Cancelled;
    if (link == LinkChooser::Cancelled)
        return;
    if (link == LinkChooser::IpSign) {
        if (m_scriptOpen && !m_ipScript) {
            showBox("Cannot run serial script in IP script mode!\r\nError Code: (009)",
                    static_cast<int>(MessageBox::Icon::Error));
            return;
        }
        m_ipPacketLogger->setEnabled(m_ipPacketLogger->isEnabled());
        EnterIpScriptMode();
        return;
    }
    if (m_scriptOpen && m_ipScript) {
        showBox("Cannot run IP script in Serial script mode!\r\nError Code: (009)",
                static_cast<int>(MessageBox::Icon::Error));
        return;
    }
    m_logFileName = m_logger->setRecording(m_logger->isRecording());
    EnterScriptMode();
}

void TFormMain::ActionShowTerminalExecute()
{
    m_logFileName = m_logger->setRecording(m_logger->isRecording());
    EnterTerminalMode();
}

void TFormMain::EnterLccMode()
{
    if (!m_cobsLoaded) {
        showBox("Please load COBS data files first!", static_cast<int>(MessageBox::Icon::Warning));
        LeaveMode();
        return;
    }
    if (!enterMode(modeLcc))
        return;
    // The reminder is answered before the choice, and the choice made before anything is polled.
    showModeWarning(true);
    TransponderChooser::Choice choice;
    choice.lcc = m_lccNumber;
    if (m_services.transponders) {
        if (!m_services.transponders->chooseTransponders(m_lccNumber, choice)) {
            LeaveMode();
            return;
        }
    } else {
        choice.transponders = transpondersOf(m_lccNumber);
    }
    m_lccNumber = choice.lcc;
    m_tprAddresses = choice.transponders;
    if (static_cast<int>(m_tprAddresses.size()) > ModeMachine::maxTransponders)
        m_tprAddresses.resize(ModeMachine::maxTransponders);
    m_modes->chooseStations(m_lccNumber, m_tprAddresses);
    m_logFileName = m_logger->newLogFileName(modeLcc);
    UpdateControls();
    showTransponders();
    // The polling start keeps the window busy while it polls.
    ActionMExecute();
    UpdateControls();
}

void TFormMain::EnterHdlcMonitorMode()
{
    if (!enterMode(modeMonitorHdlc))
        return;
    m_logFileName = m_logger->newLogFileName(modeMonitorHdlc);
    UpdateControls();
    showTransponders();
}

// A package binds script functions to the command buttons; one that is not found or does not load
// leaves the program in OFF.
void TFormMain::enterPackageMode(int packageMode)
{
    const PackageKind &kind = packageMode == modeDiagnostic ? diagnosticPackages : testPackages;
    std::string package = "N/A";
    std::string file;
    const int answer = m_services.files
                           ? m_services.files->chooseFile(kind.caption, platform::programPath(kind.folder),
                                                          kind.extension, file)
                           : FileChooser::NoneFound;
    if (answer == FileChooser::Cancelled) {
        m_busy = false;
        LeaveMode();
        return;
    }
    bool loaded = false;
    if (answer == FileChooser::Chosen) {
        package = file;
        loaded = DynamicFunctionsManager::getInstance()->loadPackage(file);
    }
    if (!loaded) {
        // A file refused before it was read says why below the code.
        const std::string why = answer == FileChooser::Chosen
                                    ? DynamicFunctionsManager::getInstance()->getLoadError()
                                    : std::string();
        showBox(withName(kind.failure, package) + (why.empty() ? "" : "\r\n\r\n" + why),
                static_cast<int>(MessageBox::Icon::Error));
        LeaveMode();
        return;
    }
    if (!enterMode(packageMode))
        return;
    m_logFileName = m_logger->newLogFileName(packageMode);
    prepareDefaultSiteRecord();
    UpdateControls();
    showModeWarning();
}

void TFormMain::EnterDiagnosticMode()
{
    enterPackageMode(modeDiagnostic);
}

void TFormMain::EnterTestMode()
{
    enterPackageMode(modeTest);
}

// The script to run, asked for when none was chosen yet; false when the operator cancelled. No
// script in the folder enters the mode without one.
bool TFormMain::chooseScript()
{
    if (m_scriptChosen || !m_services.files)
        return true;
    std::string file;
    switch (
        m_services.files->chooseFile("Select Script", platform::programPath(scriptFolder), ".sif", file)) {
    case FileChooser::Cancelled:
        LeaveMode();
        return false;
    case FileChooser::Chosen:
        m_scriptFileName = file;
        m_processor->clearScripts();
        FormScript->ClearScripts();
        m_scriptOpen = true;
        m_scriptChosen = true;
        m_quietReload = false;
        LoadScript(m_scriptFileName);
        if (!m_scriptReady)
            showBox("Script could not be loaded: " + m_scriptFileName + scriptOpenFailure(),
                    static_cast<int>(MessageBox::Icon::Error));
        m_ipScript = m_processor->isIpScript();
        return true;
    default:
        return true;
    }
}

void TFormMain::EnterScriptMode()
{
    prepareDefaultSiteRecord();
    enterScriptMode(modeScript);
}

void TFormMain::EnterIpScriptMode()
{
    prepareDefaultSiteRecord();
    // The script sends through the station of the device on display; without IP devices through the
    // broadcaster.
    CommsDriver *station = nullptr;
    if (ComboBoxIP->count() > 0)
        station = m_ipStations->find(m_ipStation);
    m_modes->setScriptStation(station);
    enterScriptMode(modeIpScript);
}

// The steps the two script modes share once their link is chosen.
void TFormMain::enterScriptMode(int scriptMode)
{
    if (!enterMode(scriptMode))
        return;
    m_noStep = false;
    m_scriptPaused = false;
    if (scriptMode == modeIpScript) {
        // Its connections are opened by the script.
        stConnectivity->setText(QStringLiteral("NOT CONNECTED"));
        stConnectivity->setStyleSheet(QStringLiteral("color: red"));
    }
    if (!chooseScript())
        return;
    m_logFileName = m_logger->newLogFileName(scriptMode);
    // The viewer's script statistics are those of the device the script works on.
    if (scriptMode == modeIpScript)
        FormScript->SetDeviceIp(m_ipStation);
    else
        FormScript->SetDeviceAddress(m_deviceAddress);
    UpdateControls();
    UpdateScriptStatus();
    showModeWarning();
}

void TFormMain::EnterTerminalMode()
{
    if (!enterMode(modeTerminal))
        return;
    m_logFileName = m_logger->newLogFileName(modeTerminal);
    prepareDefaultSiteRecord();
    m_processor->setScriptFolder(platform::programPath(scriptFolder));
    UpdateControls();
    // The statements are typed into the terminal.
    FormTerminal->show();
    FormTerminal->raise();
    FormTerminal->activateWindow();
}

// ABORT: the running command or fast poll ends and the link takes its settings again; in LCC mode
// the polling stops. Where nothing runs there is nothing to do.
void TFormMain::ActionTExecute()
{
    const int m = mode();
    if (m == modeLcc) {
        if (m_modes->pollActive()) {
            m_modes->stopPolling(2000);
            m_busy = false;
            UpdateControls();
        }
        return;
    }
    // A running address seek stops whatever else is going on.
    if (seekRunning())
        ActionSeekExecute();
    if (!m_busy && !m_pollActive)
        return;
    m_modes->abortRun();
    m_busy = false;
    // A fast poll or a script's retry statement changed the link: it takes the settings again.
    const Configuration *settings = Configuration::getInstance();
    const bool ip = m == modeIp || m == modeIpScript;
    CommsDriver *driver = ip ? m_ipStations->find(m_ipStation) : m_modes->driver();
    if (driver) {
        if (m_pollActive)
            driver->setReplyTimeout(static_cast<uint32_t>(ip ? settings->getIPReplyTimeout()
                                                             : settings->getSerialReplyTimeout()));
        driver->setRetries(ip ? settings->getIPRetries() : settings->getSerialRetries());
    }
    m_pollActive = false;
    UpdateControls();
}
