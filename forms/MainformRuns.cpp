/*
 * Handles the letter commands E to M, the auto step toggle P and the run toolbar. Most commands
 * first take the command lock, and in the diagnostic and test modes run the package function for
 * the device kind. In LCC mode they encode HDLC messages for LCC m_lccNumber and transponder
 * m_tprAddress. In the serial and IP modes they pick a request by m_deviceKind and send it through
 * the mode machine's basic or IP manager, by address or by station name. Device records come from
 * transponder 0 of LCC 0. Whenever nothing was started, releaseCommand undoes the lock; otherwise
 * the command stays busy.
 */
#include "forms/Mainform.h"

#include "comms/codec/MultiMessageDecoder.h"
#include "comms/codec/MultiMessageEncoder.h"
#include "comms/codec/Rs485Encoder.h"
#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/link/CommsManager.h"
#include "comms/link/IpConnection.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/Rs485Driver.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMS.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
#include "devices/StaticVMS.h"
#include "forms/Broadcastsform.h"
#include "forms/FaultReportform.h"
#include "forms/ManualAdvanceform.h"
#include "forms/MessageBox.h"
#include "forms/Messageform.h"
#include "forms/Selectform.h"
#include "forms/SetDeviceform.h"
#include "forms/Setms3form.h"
#include "forms/Setms3intform.h"
#include "forms/Setms4form.h"
#include "forms/Setms4intform.h"
#include "forms/Statusform.h"
#include "forms/TestSequenceform.h"
#include "modes/ModeMachine.h"
#include "script/DynamicFunctionsManager.h"
#include "script/Processor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

// The broadcasts, device modification, all-aspect runs, clear, fast poll, adapter start and auto
// step.

namespace {

using CM = ControlMatrix;

// Transponder 0 of LCC 0, where the tester configuration lives; null when either is missing.
std::shared_ptr<Transponder> defaultTransponder()
{
    // Null when LCC 0 or its transponder 0 is missing.
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// The operator text split into the sign's lines and encoded as multi-message pages; an empty text
// gives the blank message (a 0 byte and an ETX per page).
std::string encodeText(int lines, const std::string &text)
{
    MultiMessageDecoder decoder(lines);
    decoder.splitText(text);
    MultiMessageEncoder encoder(lines);
    for (int i = 0; i < lines; ++i) {
        std::string line;
        decoder.getLine(i, line);
        encoder.addPage(line);
    }
    return encoder.encode();
}

} // namespace

void TFormMain::SetUpRuns()
{
    // Each of the three dialogs is made once here, parented to the window, and reused by every
    // later command.
    FormBroadcasts = new TFormBroadcasts(this);
    FormTestSequence = new TFormTestSequence(this);
    FormFaultReport = new TFormFaultReport(this);

    QAction *autoStep = m_actions[CM::actAutoStep];
    QAction *abort = m_actions[CM::actAbort];
    autoStep->setToolTip(QStringLiteral("Set Single Step mode"));
    abort->setToolTip(QStringLiteral("Abort current action"));
    // The AUTO STEP action runs ActionPExecute, which flips the manager and relabels the toolbar
    // button.
    connect(autoStep, &QAction::triggered, this, [this] { ActionPExecute(); });

    auto *toolbar = addToolBar(QStringLiteral("Run"));
    SpeedButtonAutoStep = new QToolButton(toolbar);
    SpeedButtonAutoStep->setCheckable(true);
    SpeedButtonAutoStep->setText(QStringLiteral("AUTO STE&P"));
    SpeedButtonAutoStep->setToolTip(autoStep->toolTip());
    // The button shows the manager's state, not the click, also when the press changes nothing.
    connect(SpeedButtonAutoStep, &QToolButton::clicked, this, [this, autoStep] {
        autoStep->trigger();
        SpeedButtonAutoStep->setChecked(SpeedButtonAutoStep->text() == QStringLiteral("SINGLE STE&P"));
    });
    SpeedButtonAbort = new QToolButton(toolbar);
    SpeedButtonAbort->setText(QStringLiteral("ABOR&T"));
    SpeedButtonAbort->setToolTip(abort->toolTip());
    connect(SpeedButtonAbort, &QToolButton::clicked, abort, &QAction::trigger);
    toolbar->addWidget(SpeedButtonAutoStep);
    toolbar->addWidget(SpeedButtonAbort);
    // The buttons follow their actions' enables.
    connect(autoStep, &QAction::changed, SpeedButtonAutoStep, [this, autoStep] {
        SpeedButtonAutoStep->setEnabled(autoStep->isEnabled());
        SpeedButtonAutoStep->setChecked(SpeedButtonAutoStep->text() == QStringLiteral("SINGLE STE&P"));
    });
    connect(abort, &QAction::changed, SpeedButtonAbort,
            [this, abort] { SpeedButtonAbort->setEnabled(abort->isEnabled()); });
}

// ---------------------------------------------------------------------------------------------
// E and F: the broadcasts

namespace {

// The multicast form of a broadcast: logged and counted by the processor when there is one, then
// sent as one datagram to the group of the settings (which also ends the command).
void sendMulticast(IpProcessor *processor, const DataPacket &packet)
{
    // The group address is read from the settings on each send.
    const std::string group = Configuration::getInstance()->getMulticastAddress();
    if (processor)
        processor->processBroadcast(group, packet);
    // The datagram is sent whether or not there is a processor to log it.
    sendIpBroadcast(packet, group, false);
}

} // namespace

void TFormMain::ActionEExecute()
{
    const int m = mode();
    if (m == modeScript || m == modeIpScript) {
        // RESET SCRIPT: back to the first line that runs.
        m_processor->reset();
        int script = 0;
        int line = 0;
        if (m_processor->findNextLine(0, script, line))
            ShowScriptPosition(script, line);
        UpdateScriptStatus();
        return;
    }
    // All other modes take the lock first; every path that starts nothing must release it or
    // refresh the controls.
    lockForCommand();
    if (m == modeDiagnostic || m == modeTest) {
        m_busy = true;
        // The package function at index 4 for the device kind; when it does not run, the lock is
        // released at once.
        if (!RunPackageFunction(DynamicFunctionsManager::getInstance()->getFunctionScript(m_deviceKind, 4)))
            releaseCommand();
        return;
    }
    Configuration *settings = Configuration::getInstance();
    if (m == modeLcc) {
        // SIGNALS BROADCAST: queued for every transponder; nothing waits for it.
        FormBroadcasts->Prepare(settings->getFlasherSyncBroadcastDimBright(), -1, false);
        if (FormBroadcasts->exec() != QDialog::Accepted) {
            UpdateControls();
            return;
        }
        // Bright unless the Dim button is checked; the choice is written back to the settings
        // before anything is sent.
        const bool bright = !FormBroadcasts->RadioButDim->isChecked();
        settings->setFlasherSyncBroadcastDimBright(bright ? 1 : 0);
        ByteSequence message;
        ByteSequence logCopy;
        const uint8_t lcc = static_cast<uint8_t>(m_lccNumber);
        // The encoder fills both the frame to send and its log copy; when it fails, nothing is
        // queued or logged.
        const bool built = bright ? HDLCMsgEncoder::encodeBrightSignals(message, logCopy, lcc)
                                  : HDLCMsgEncoder::encodeDimSignals(message, logCopy, lcc);
        if (built) {
            // The queued broadcast is logged and passed to the LCC record's processHDLCMessage
            // with the same time stamp.
            SecondaryStation::queueBroadcast(message);
            const DateTimestamp now;
            m_logger->logHdlcTransmitted(logCopy, now);
            if (std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(m_lccNumber))
                site->processHDLCMessage(logCopy, ltRS232HDLC, now);
        }
        UpdateControls();
        return;
    }
    // Modes other than LCC, serial and IP only refresh the controls.
    if (m != modeTpr && m != modeIp) {
        UpdateControls();
        return;
    }
    m_busy = true;
    FormBroadcasts->Prepare(settings->getFlasherSyncBroadcastDimBright(), 0, false);
    if (FormBroadcasts->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool bright = !FormBroadcasts->RadioButDim->isChecked();
    settings->setFlasherSyncBroadcastDimBright(bright ? 1 : 0);
    // Serial mode goes through the basic manager. In IP mode, method 1 sends one multicast packet;
    // any other method sends to the current station through the IP manager.
    if (m == modeTpr) {
        m_modes->basicManager().sendFlasherSynchronisation(bright);
    } else if (settings->getIPBroadcastMethod() == 1) {
        DataPacket packet;
        Rs485Encoder(&packet).encodeIpFlasherSynchronisation(bright ? 1 : 0);
        sendMulticast(m_ipProcessor.get(), packet);
    } else {
        m_modes->ipManager().sendFlasherSynchronisation(m_ipStation, bright);
    }
}

void TFormMain::ActionFExecute()
{
    const int m = mode();
    // Script modes ignore F entirely, without taking the lock.
    if (m == modeScript || m == modeIpScript)
        return;
    lockForCommand();
    m_busy = true;
    if (m == modeDiagnostic || m == modeTest) {
        if (!RunPackageFunction(DynamicFunctionsManager::getInstance()->getFunctionScript(m_deviceKind, 5)))
            releaseCommand();
        return;
    }
    if (m == modeLcc) {
        // UPDATE TIME.
        const DateTimestamp stamp;
        ByteSequence message;
        ByteSequence logCopy;
        if (HDLCMsgEncoder::encodeUpdateTime(
                message, logCopy, static_cast<uint8_t>(m_lccNumber), static_cast<uint8_t>(stamp.getHour()),
                static_cast<uint8_t>(stamp.getMinute()), static_cast<uint8_t>(stamp.getSecond()))) {
            SecondaryStation::queueBroadcast(message);
            m_logger->logHdlcTransmitted(logCopy, stamp);
            if (std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(m_lccNumber))
                site->processHDLCMessage(logCopy, ltRS232HDLC, stamp);
        }
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    Configuration *settings = Configuration::getInstance();
    const int stored = settings->getLuminanceBroadcastLevel();
    // A stored level below 16 is offered as it is, and any other value as 255. For example, 7
    // gives 7 and 20 gives 255.
    FormBroadcasts->Prepare(settings->getLuminanceBroadcastDimBright(), stored < 16 ? stored : 255, true);
    if (FormBroadcasts->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool bright = !FormBroadcasts->RadioButDim->isChecked();
    const int index = FormBroadcasts->ComboBoxLumLevel->currentIndex();
    // List index 0 or none selected sends level 255; index 3 sends level 3.
    const uint8_t level = index <= 0 ? 255 : static_cast<uint8_t>(index);
    if (FormBroadcasts->CheckBox1->isChecked()) {
        // "Save to Configuration" means the settings file: kept only in memory, the choice would
        // be gone at the next start unless a settings dialog happened to write the file.
        if (!settings->saveLuminanceBroadcastPreset(bright ? 1 : 0, level))
            m_services.boxes->show("The settings file cannot be written.", MessageBox::Icon::Error);
    }
    // The same serial, multicast or per-station dispatch as E, with the level added.
    if (m == modeTpr) {
        m_modes->basicManager().sendLuminance(bright, level);
    } else if (settings->getIPBroadcastMethod() == 1) {
        DataPacket packet;
        Rs485Encoder(&packet).encodeIpLuminance(bright ? 1 : 0, level);
        sendMulticast(m_ipProcessor.get(), packet);
    } else {
        m_modes->ipManager().sendLuminance(m_ipStation, bright, level);
    }
}

// ---------------------------------------------------------------------------------------------
// The common start of G to M

namespace {

// The package function bound to the button runs in the diagnostic and test modes; true when the
// press was taken that way.
bool runPackageCommand(TFormMain &window, int index)
{
    // Outside the diagnostic and test modes this returns false so the caller goes on. Otherwise it
    // returns true whether or not the function ran, releasing the lock when it did not.
    const int m = window.mode();
    if (m != modeDiagnostic && m != modeTest)
        return false;
    window.m_busy = true;
    const std::string script =
        DynamicFunctionsManager::getInstance()->getFunctionScript(window.m_deviceKind, index);
    if (!window.RunPackageFunction(script))
        window.releaseCommand();
    return true;
}

// The device records of the device on display: by address in the serial mode, by name in IP mode.
struct Records {
    std::shared_ptr<Transponder> transponder;
    StaticSign *description = nullptr;
    DynamicSign *device = nullptr;
    std::string signType = "UNKNOWN";
};

Records recordsOnDisplay(bool ip, uint8_t address, const std::string &name)
{
    Records r;
    r.transponder = defaultTransponder();
    if (!r.transponder)
        return r;
    // In IP mode both halves are sought by station name, otherwise by the 8-bit address.
    r.description = ip ? r.transponder->getStaticSignByName(name) : r.transponder->getStaticSign(address);
    r.device = ip ? r.transponder->getDynamicSignByName(name) : r.transponder->getDynamicSign(address);
    if (r.description)
        r.signType = r.description->getMnemonic();
    return r;
}

// The LCC requests to the transponder on display: transponder, LCC, 0 and the driver's sequence
// number come first, then the request's own data.
template <typename Build> void sendHdlcRequest(HDLCDriver *driver, int lcc, uint8_t transponder, Build build)
{
    // With no HDLC driver the request is dropped without a message.
    if (!driver)
        return;
    ByteSequence message;
    ByteSequence logCopy;
    // The build is called with the frame, the log copy, the transponder as destination, the LCC as
    // source, 0 and the sequence number. The message is sent only when the build reports success.
    if (build(message, logCopy, transponder, static_cast<uint8_t>(lcc), uint8_t{0},
              static_cast<uint8_t>(driver->getSequenceNumber())))
        driver->sendMessage(lcc, message, logCopy, transponder);
}

// Stage count of test 2 for a catalogue record (1 when the type is not in the catalogue); the
// engineer's choice is kept in the record for the rest of the run.
template <typename Record>
bool chooseStages(TFormTestSequence &dialog, const std::shared_ptr<Record> &record, int &stages)
{
    // With no catalogue record the dialog opens at 1 and the choice is not stored anywhere.
    dialog.setValue(record ? record->getTest2Stages() : 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    stages = dialog.value();
    if (record)
        record->setTest2Stages(stages);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// G: device modification request

void TFormMain::ActionGExecute()
{
    lockForCommand();
    // G to M use package function indices 6 to 12, in letter order.
    if (runPackageCommand(*this, 6))
        return;
    m_busy = true;
    switch (mode()) {
    case modeTpr:
        m_modes->basicManager().sendDeviceModificationRequest(m_deviceAddress);
        return;
    case modeIp:
        m_modes->ipManager().sendDeviceModificationRequest(m_ipStation);
        return;
    case modeLcc: {
        // DEVICE SOFTWARE REQUEST.
        FormSetDevice->FillDeviceList(COBS::getInstance()->getAddress(), m_lccNumber, m_tprAddress, 255);
        if (FormSetDevice->exec() != QDialog::Accepted)
            return;
        // The chosen device address is cast to 8 bits and captured by value into the build.
        const uint8_t device = static_cast<uint8_t>(FormSetDevice->GetDeviceAddress());
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                        [device](ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                 uint8_t psn, uint8_t msn) {
                            return HDLCMsgEncoder::encodeDeviceSoftwareRequest(field, message, dst, src, psn,
                                                                               msn, device);
                        });
        return;
    }
    default:
        // In any other mode nothing is sent and the lock is released.
        releaseCommand();
    }
}

// ---------------------------------------------------------------------------------------------
// H: set all aspects / faces

bool TFormMain::SendMs3AllAspects(bool integrated, const std::string &signType, uint8_t textAddress,
                                  uint8_t emiAddress, const std::string &textName, const std::string &emiName,
                                  const std::string &emiMnemonic, int &displayState)
{
    // The dialog of the MS3 kind is chosen; no message selection returns false, and the caller
    // then releases the lock.
    TFormSetMS3Base *dialog = integrated ? static_cast<TFormSetMS3Base *>(FormSetMS3Int)
                                         : static_cast<TFormSetMS3Base *>(FormSetMS3);
    uint8_t lanterns = 0;
    std::string text;
    if (!dialog->GetMessageSelection(lanterns, text))
        return false;
    uint8_t recalled = 0;
    // The recall number comes from the dialog's recall selection for the chosen lanterns.
    dialog->GetRecallSelection(lanterns, recalled);
    const bool recall = dialog->isRecallMsgChecked();
    displayState = dialog->GetDisplayState();
    auto show = [&](TMS3Mimic::MS3State state) {
        if (integrated)
            FormStatus->MS3IntMimicSet->SetMS3State(state);
        else
            FormStatus->MS3MimicSet->SetMS3State(state);
    };
    // The status mimic is set before anything is sent. A state of none then overrides it to Off
    // and returns true without sending; the caller releases the lock for that case.
    show(displayState == TextSignMessage::displayEmiOnly ? TMS3Mimic::MS3PartEMI : TMS3Mimic::MS3Both);
    if (displayState == TextSignMessage::displayNone) {
        show(TMS3Mimic::MS3Off);
        return true;
    }
    const bool ip = mode() == modeIp;
    // A checked recall sends the recall number instead of the text, and needs no catalogue record.
    if (recall) {
        if (ip)
            m_modes->ipManager().setMs3PairRecall(textName, emiName, signType, recalled, emiMnemonic);
        else
            m_modes->basicManager().setMs3PairRecall(textAddress, emiAddress, signType, recalled,
                                                     emiMnemonic);
        return true;
    }
    // Text needs the MS3 catalogue record for its line count; without one this returns false.
    const std::shared_ptr<MS3Sign> record = ConfigurationManager::getInstance()->findMS3Sign(signType);
    if (!record)
        return false;
    const std::string data = encodeText(record->getLines(), text);
    if (ip)
        m_modes->ipManager().setMs3PairText(textName, emiName, signType, data, emiMnemonic);
    else
        m_modes->basicManager().setMs3PairText(textAddress, emiAddress, signType, data, emiMnemonic);
    return true;
}

bool TFormMain::SendMs4AllAspects(bool integrated, const std::string &signType, uint8_t textAddress,
                                  uint8_t emiAddress, const std::string &textName, const std::string &emiName,
                                  const std::string &emiMnemonic, int &displayState)
{
    TFormSetMS4Text *dialog = integrated ? static_cast<TFormSetMS4Text *>(FormSetMS4Int)
                                         : static_cast<TFormSetMS4Text *>(FormSetMS4);
    uint8_t lanterns = 0;
    std::string text;
    if (!dialog->GetMessageSelection(lanterns, text))
        return false;
    // The test picture choice and number are read before the catalogue lookup, so a missing record
    // still returns false.
    const bool testPicture = dialog->CheckBoxTestBitmap->isChecked();
    const int picture = dialog->GetTestBitmapNumber();
    int lines = dialog->GetLineCount();
    displayState = dialog->GetDisplayState();
    // The status mimic copies the state of the dialog's own mimic.
    if (integrated)
        FormStatus->MS4IntMimicSet->SetMS4State(FormSetMS4Int->MS4IntMimic->GetMS4State());
    else
        FormStatus->MS4MimicSet->SetMS4State(FormSetMS4->MS4Mimic->GetMS4State());
    const std::shared_ptr<MS4Sign> record = ConfigurationManager::getInstance()->findMS4Sign(signType);
    if (!record)
        return false;
    // A line count of 0 from the dialog falls back to the record's blank message lines, for
    // example 3 when the record says 3.
    if (lines == 0)
        lines = record->getBlankMessageLines();
    const bool ip = mode() == modeIp;
    // A test picture takes priority over the text and sends the picture number.
    if (testPicture) {
        if (ip)
            m_modes->ipManager().setMs4PairTestPicture(textName, emiName, signType, picture, emiMnemonic);
        else
            m_modes->basicManager().setMs4PairTestPicture(textAddress, emiAddress, signType, picture,
                                                          emiMnemonic);
        return true;
    }
    const std::string data = encodeText(lines, text);
    if (ip)
        m_modes->ipManager().setMs4PairText(textName, emiName, signType, data, emiMnemonic);
    else
        m_modes->basicManager().setMs4PairText(textAddress, emiAddress, signType, data, emiMnemonic);
    return true;
}

namespace {

// The records of a two-part sign of one family for SET ALL ASPECTS, sought by address first and by
// name after, the Normal kind before the Int kind.
template <typename StaticNormal, typename DynamicNormal, typename StaticInt, typename DynamicInt>
bool findTwoPartSign(Transponder &tpr, uint8_t address, const std::string &name,
                     StaticTwoPartSign *&description, DynamicSign *&device, bool &byName)
{
    // The search order is by address as Normal, by address as Int, by name as Normal, then by name
    // as Int. Both halves must have the matching types, and byName reports which lookup found
    // them.
    for (const bool named : {false, true})
        for (const bool integrated : {false, true}) {
            StaticSign *s = named ? tpr.getStaticSignByName(name) : tpr.getStaticSign(address);
            DynamicSign *d = named ? tpr.getDynamicSignByName(name) : tpr.getDynamicSign(address);
            const bool found = integrated
                                   ? dynamic_cast<StaticInt *>(s) && dynamic_cast<DynamicInt *>(d)
                                   : dynamic_cast<StaticNormal *>(s) && dynamic_cast<DynamicNormal *>(d);
            if (found) {
                // Both the Normal and Int static types must derive from StaticTwoPartSign for this
                // cast.
                description = static_cast<StaticTwoPartSign *>(s);
                device = d;
                byName = named;
                return true;
            }
        }
    return false;
}

} // namespace

void TFormMain::ActionHExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 7))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // STATION STATUS REQUEST.
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                        HDLCMsgEncoder::encodeStationStatusRequest);
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    const Records r = recordsOnDisplay(ip, m_deviceAddress, m_ipStation);
    // With no transponder there are no records, so the lock is released.
    if (!r.transponder) {
        releaseCommand();
        return;
    }
    BasicModeManager &serial = m_modes->basicManager();
    IpModeManager &net = m_modes->ipManager();
    const std::string &type = r.signType;
    // Only EMI, EMI94xx, VMS, MS3 and MS4 start a run; any other kind, EMS included, reaches the
    // release at the end.
    switch (m_deviceKind) {
    case sfEMI:
        ip ? net.startSetAllAspects(m_ipStation, type) : serial.startSetAllAspects(m_deviceAddress, type);
        return;
    case sfEMI94xx:
        ip ? net.startSetAllSacs(m_ipStation, type) : serial.startSetAllSacs(m_deviceAddress, type);
        return;
    case sfVMS: {
        const std::shared_ptr<VariMessageSign> record =
            ConfigurationManager::getInstance()->findVariMessageSign(type);
        // VMS needs its catalogue record for the protocol; face 0 is passed as the last argument.
        if (!record)
            break;
        if (ip)
            net.startSetAllFaces(m_ipStation, type, record->getProtocol(), 0);
        else
            serial.startSetAllFaces(m_deviceAddress, type, record->getProtocol(), 0);
        return;
    }
    case sfMS3:
    case sfMS4: {
        const bool ms3 = m_deviceKind == sfMS3;
        StaticTwoPartSign *description = nullptr;
        DynamicSign *device = nullptr;
        bool byName = false;
        const bool found =
            ms3 ? findTwoPartSign<StaticMS3Normal, DynamicMS3Normal, StaticMS3Int, DynamicMS3Int>(
                      *r.transponder, m_deviceAddress, m_ipStation, description, device, byName)
                : findTwoPartSign<StaticMS4Normal, DynamicMS4Normal, StaticMS4Int, DynamicMS4Int>(
                      *r.transponder, m_deviceAddress, m_ipStation, description, device, byName);
        if (!found)
            break;
        // Integrated or not comes from the static record, and chooses the Int or normal dialog
        // below.
        const bool integrated = description->isIntegrated();
        if (ms3) {
            // The dialog holds the sign's last SET, which the run sets again.
            if (integrated) {
                FormSetMS3Int->SetTestMode(false);
                // byName puts the dialog in IP mode when the records were found by name.
                FormSetMS3Int->SetIpMode(byName);
                FormSetMS3Int->LoadStaticSign(description);
                FormSetMS3Int->LoadDynamicSign(device);
            } else {
                FormSetMS3->SetTestMode(false);
                FormSetMS3->SetIpMode(byName);
                FormSetMS3->LoadStaticSign(description);
                FormSetMS3->LoadDynamicSign(device);
            }
        } else if (integrated) {
            // The MS4 dialogs keep what they held from their last use.
            FormSetMS4Int->SetTestMode(false);
            FormSetMS4Int->SetIpMode(byName);
        } else {
            FormSetMS4->SetTestMode(false);
            FormSetMS4->SetIpMode(byName);
        }
        int displayState = 0;
        // Text and EMI addresses are cast to 8 bits and sent together with both names, so one call
        // serves both serial and IP.
        const uint8_t textAddress = static_cast<uint8_t>(description->getEmsAddress());
        const uint8_t emiAddress = static_cast<uint8_t>(description->getEmiAddress());
        const bool started =
            ms3 ? SendMs3AllAspects(integrated, description->getMnemonic(), textAddress, emiAddress,
                                    description->getEmsName(), description->getEmiName(),
                                    description->getEmiMnemonic(), displayState)
                : SendMs4AllAspects(integrated, description->getMnemonic(), textAddress, emiAddress,
                                    description->getEmsName(), description->getEmiName(),
                                    description->getEmiMnemonic(), displayState);
        if (!started)
            break;
        if (ms3) {
            // The display state maps EMI only and none as they are; every other value becomes text
            // and EMI.
            auto *sign = dynamic_cast<DynamicMS3 *>(device);
            sign->setDisplayState(
                displayState == TextSignMessage::displayEmiOnly ? TextSignMessage::displayEmiOnly
                : displayState == TextSignMessage::displayNone  ? TextSignMessage::displayNone
                                                                : TextSignMessage::displayTextAndEmi);
            // State none sent nothing, so the lock is released.
            if (displayState == TextSignMessage::displayNone)
                break; // nothing was sent
        } else {
            // For MS4 only EMI only is kept; every other state, none included, becomes text and
            // EMI.
            dynamic_cast<DynamicMS4 *>(device)->setDisplayState(
                displayState == TextSignMessage::displayEmiOnly ? TextSignMessage::displayEmiOnly
                                                                : TextSignMessage::displayTextAndEmi);
        }
        return;
    }
    default:
        break;
    }
    // Reached whenever no run was started.
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// I: test all aspects / test sequences

void TFormMain::ActionIExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 8))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // REQUEST FAULT REPORT.
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                        HDLCMsgEncoder::encodeRequestFaultReport);
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    const Records r = recordsOnDisplay(ip, m_deviceAddress, m_ipStation);
    BasicModeManager &serial = m_modes->basicManager();
    IpModeManager &net = m_modes->ipManager();
    const std::string &type = r.signType;
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    switch (m_deviceKind) {
    case sfEMI:
        ip ? net.startTestAllAspects(m_ipStation, type) : serial.startTestAllAspects(m_deviceAddress, type);
        return;
    case sfEMI94xx:
        ip ? net.startTestAllSacs(m_ipStation, type) : serial.startTestAllSacs(m_deviceAddress, type);
        return;
    case sfEMS: {
        int stages = 1;
        // EMS asks for the stage count first; cancelling the dialog releases the lock.
        if (!chooseStages(*FormTestSequence, catalogue->findMessageSign(type), stages))
            break;
        ip ? net.startTestSequence(m_ipStation, type, stages)
           : serial.startTestSequence(m_deviceAddress, type, stages);
        return;
    }
    case sfMS3:
    case sfMS4: {
        const bool ms3 = m_deviceKind == sfMS3;
        // The static record must be a two-part sign of the family on display, or nothing is
        // tested.
        auto *sign = dynamic_cast<StaticTwoPartSign *>(r.description);
        if (!sign || (ms3 ? !dynamic_cast<StaticMS3 *>(sign) : !dynamic_cast<StaticMS4 *>(sign)))
            break;
        FormSelect->Reset();
        FormSelect->SetCaption("Select Test Request Type");
        FormSelect->AddItem(ms3 ? "EMS" : "TEXT");
        FormSelect->AddItem("EMI");
        FormSelect->AddItem("BOTH");
        if (FormSelect->exec() != QDialog::Accepted)
            break;
        // Index 0 tests the text part, 1 the EMI part and 2 both.
        const int item = FormSelect->GetSelectedIndex();
        const uint8_t text = static_cast<uint8_t>(sign->getEmsAddress());
        const uint8_t emi = static_cast<uint8_t>(sign->getEmiAddress());
        const std::string textName = sign->getEmsName();
        const std::string emiName = sign->getEmiName();
        const std::string emiType = sign->getEmiMnemonic();
        // EMI alone needs no stage count. It runs SAC tests on an integrated sign and aspect tests
        // otherwise, addressed to the EMI part with the EMI mnemonic.
        if (item == 1) {
            if (sign->isIntegrated())
                ip ? net.startTestAllSacs(emiName, emiType) : serial.startTestAllSacs(emi, emiType);
            else
                ip ? net.startTestAllAspects(emiName, emiType) : serial.startTestAllAspects(emi, emiType);
            return;
        }
        int stages = 1;
        // Text and both take the stage count from the catalogue record of the family.
        const bool chosen = ms3 ? chooseStages(*FormTestSequence, catalogue->findMS3Sign(type), stages)
                                : chooseStages(*FormTestSequence, catalogue->findMS4Sign(type), stages);
        if (!chosen)
            break;
        // Item 0 tests the text part alone, and item 2 runs the paired test sequence.
        if (item == 0)
            ip ? net.startTestSequence(textName, type, stages) : serial.startTestSequence(text, type, stages);
        else
            ip ? net.startTestSequencePair(textName, emiName, type, stages, emiType)
               : serial.startTestSequencePair(text, emi, type, stages, emiType);
        return;
    }
    default:
        break;
    }
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// J: get all status and test results

void TFormMain::ActionJExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 9))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // FAULT REPORT: sent only for a complete choice of a known device type.
        FormFaultReport->SetSite(m_lccNumber, m_tprAddress);
        // A cancelled dialog returns without sending anything.
        if (FormFaultReport->exec() != QDialog::Accepted)
            return;
        int deviceType = 0;
        int device = 0;
        int faultType = 0;
        int faultData = 0;
        // Nothing is sent unless the dialog returns a complete fault report.
        if (!FormFaultReport->GetFaultReport(deviceType, device, faultType, faultData))
            return;
        // The build captures the locals by reference; sendHdlcRequest calls it before returning,
        // while they still exist.
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                        [&](ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src, uint8_t psn,
                            uint8_t msn) {
                            return HDLCMsgEncoder::encodeFaultReport(
                                field, message, dst, src, psn, msn, static_cast<uint8_t>(deviceType),
                                static_cast<uint8_t>(device), static_cast<uint8_t>(faultType),
                                static_cast<uint8_t>(faultData), true);
                        });
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    const Records r = recordsOnDisplay(ip, m_deviceAddress, m_ipStation);
    BasicModeManager &serial = m_modes->basicManager();
    IpModeManager &net = m_modes->ipManager();
    const std::string &type = r.signType;
    // The status request is chosen by kind; VMS and the unknown kinds fall to the release.
    switch (m_deviceKind) {
    case sfEMI:
        ip ? net.startGetAllStatus(m_ipStation, type) : serial.startGetAllStatus(m_deviceAddress, type);
        return;
    case sfEMS:
        ip ? net.startGetAllStatusText(m_ipStation, type)
           : serial.startGetAllStatusText(m_deviceAddress, type);
        return;
    case sfEMI94xx:
        ip ? net.startGetAllStatusSac(m_ipStation, type) : serial.startGetAllStatusSac(m_deviceAddress, type);
        return;
    case sfMS3:
    case sfMS4: {
        // Pairs need a static two-part record of the matching family; the request goes to both the
        // text and EMI parts.
        auto *sign = dynamic_cast<StaticTwoPartSign *>(r.description);
        const bool ms3 = m_deviceKind == sfMS3;
        if (!sign || (ms3 ? !dynamic_cast<StaticMS3 *>(sign) : !dynamic_cast<StaticMS4 *>(sign)))
            break;
        if (ip)
            net.startGetAllStatusPair(sign->getEmsName(), sign->getEmiName(), type, sign->getEmiMnemonic());
        else
            serial.startGetAllStatusPair(static_cast<uint8_t>(sign->getEmsAddress()),
                                         static_cast<uint8_t>(sign->getEmiAddress()), type,
                                         sign->getEmiMnemonic());
        return;
    }
    default:
        break;
    }
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// K: clear

void TFormMain::ActionKExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 10))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // SITE DATA: the transponder's site data, in as many parts as it takes.
        std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(m_lccNumber);
        std::shared_ptr<Transponder> tpr = site ? site->getTransponder(m_tprAddress) : nullptr;
        HDLCDriver *driver = m_modes->hdlcDriver();
        // With no transponder record or no HDLC driver, nothing is sent.
        if (!tpr || !driver)
            return;
        // The buffer holds SiteData::capacity words, and getSiteData reports how many are used.
        // The count is clamped to between 0 and the capacity before encoding.
        std::vector<int32_t> words(SiteData::capacity);
        int count = 0;
        tpr->getSiteData(words, count);
        ByteSequence parts[HDLCMsgEncoder::maxParts];
        ByteSequence logCopy;
        int partCount = 0;
        // The data is split into frames of at most the default maximum length; all the parts then
        // go in one sendMessages call with one log copy.
        if (HDLCMsgEncoder::encodeSiteData(parts, logCopy, m_tprAddress, static_cast<uint8_t>(m_lccNumber), 0,
                                           static_cast<uint8_t>(driver->getSequenceNumber()), words.data(),
                                           std::clamp(count, 0, SiteData::capacity),
                                           HDLCMsgEncoder::defaultMaxFrameLength, partCount))
            driver->sendMessages(m_lccNumber, parts, partCount, logCopy, m_tprAddress);
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    const Records r = recordsOnDisplay(ip, m_deviceAddress, m_ipStation);
    BasicModeManager &serial = m_modes->basicManager();
    IpModeManager &net = m_modes->ipManager();
    const std::string &type = r.signType;
    ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    switch (m_deviceKind) {
    case sfEMI:
        // Bright, no lanterns, drive code 0.
        ip ? net.sendSet(m_ipStation, false, false, 1, 0, false)
           : serial.sendSet(m_deviceAddress, false, false, 1, 0, false);
        return;
    case sfEMI94xx:
        ip ? net.sendSetData(m_ipStation, 1, false, 0) : serial.sendSetData(m_deviceAddress, 1, false, 0);
        return;
    case sfEMS: {
        // EMS needs its record for the line count. The message dialog is cleared and an all-blank
        // multi-message is sent.
        const std::shared_ptr<MessageSign> record = catalogue->findMessageSign(type);
        if (!record)
            break;
        FormMessage->ClearMessages();
        const std::string data = encodeText(record->getLines(), "");
        ip ? net.sendMultiMessage(m_ipStation, type, data, false, false)
           : serial.sendMultiMessage(m_deviceAddress, type, data, false, false);
        return;
    }
    case sfVMS: {
        const std::shared_ptr<VariMessageSign> record = catalogue->findVariMessageSign(type);
        if (!record)
            break;
        // VMS is cleared by setting face 0, with the protocol from its record.
        ip ? net.sendSetFace(m_ipStation, 0, type, record->getProtocol(), 0, false, false)
           : serial.sendSetFace(m_deviceAddress, 0, type, record->getProtocol(), 0, false, false);
        return;
    }
    case sfMS3:
    case sfMS4: {
        const bool ms3 = m_deviceKind == sfMS3;
        auto *sign = dynamic_cast<StaticTwoPartSign *>(r.description);
        auto *device3 = dynamic_cast<DynamicMS3 *>(r.device);
        auto *device4 = dynamic_cast<DynamicMS4 *>(r.device);
        // Both the static record and the dynamic half must be of the family on display.
        if (!sign || (ms3 ? !dynamic_cast<StaticMS3 *>(sign) || !device3
                          : !dynamic_cast<StaticMS4 *>(sign) || !device4))
            break;
        const bool integrated = sign->isIntegrated();
        int lines = 0;
        if (ms3) {
            if (const std::shared_ptr<MS3Sign> record = catalogue->findMS3Sign(type))
                lines = record->getLines();
        } else if (const std::shared_ptr<MS4Sign> record = catalogue->findMS4Sign(type)) {
            lines = record->getBlankMessageLines();
        }
        // A missing record or a zero line count sends nothing and releases the lock.
        if (lines == 0)
            break;
        // The display state, the status mimic and the dialog are set to all text before the blank
        // message goes out.
        if (ms3) {
            device3->setDisplayState(TextSignMessage::displayTextOnly);
            if (integrated) {
                FormStatus->MS3IntMimicSet->SetMS3IntState(TMS3IntMimic::MS3IntAllText);
                FormSetMS3Int->ClearMessages();
            } else {
                FormStatus->MS3MimicSet->SetMS3State(TMS3Mimic::MS3AllText);
                FormSetMS3->ClearMessages();
            }
        } else {
            device4->setDisplayState(TextSignMessage::displayTextOnly);
            if (integrated) {
                FormStatus->MS4IntMimicSet->SetMS4State(TMS4Mimic::MS4State::MS4AllText);
                FormSetMS4Int->ClearMessages();
            } else {
                FormStatus->MS4MimicSet->SetMS4State(TMS4Mimic::MS4State::MS4AllText);
                FormSetMS4->ClearMessages();
            }
        }
        const std::string data = encodeText(lines, "");
        const uint8_t text = static_cast<uint8_t>(sign->getEmsAddress());
        const uint8_t emi = static_cast<uint8_t>(sign->getEmiAddress());
        const std::string emiType = sign->getEmiMnemonic();
        // An integrated sign gets the blank text with a SAC, and a normal sign gets it with an
        // aspect; both halves are addressed in one call.
        if (integrated)
            ip ? net.sendMultiMessageWithSac(sign->getEmsName(), sign->getEmiName(), type, emiType, data,
                                             false, 1, false)
               : serial.sendMultiMessageWithSac(text, emi, type, emiType, data, false, 1, false);
        else
            ip ? net.sendMultiMessageWithAspect(sign->getEmsName(), sign->getEmiName(), type, emiType, data,
                                                false, false, false, 1, 0, false)
               : serial.sendMultiMessageWithAspect(text, emi, type, emiType, data, false, false, false, 1, 0,
                                                   false);
        return;
    }
    default:
        break;
    }
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// L: fast poll

void TFormMain::ActionLExecute()
{
    lockForCommand();
    if (runPackageCommand(*this, 11))
        return;
    m_busy = true;
    const int m = mode();
    if (m == modeLcc) {
        // RESET.
        sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress, HDLCMsgEncoder::encodeReset);
        return;
    }
    if (m != modeTpr && m != modeIp) {
        releaseCommand();
        return;
    }
    // The operator chooses between a status request and a device modification poll; cancelling
    // releases the lock.
    FormSelect->Reset();
    FormSelect->SetCaption("Select Fast Poll Message");
    FormSelect->AddItem("STATUS REQUEST");
    FormSelect->AddItem("DEVICE MOD");
    if (FormSelect->exec() != QDialog::Accepted) {
        releaseCommand();
        return;
    }
    const bool ip = m == modeIp;
    // One try per request, with the fast-poll reply time-out, until ABORT.
    Configuration *settings = Configuration::getInstance();
    // In IP mode the station's own driver takes the fast-poll settings. In serial mode, or when
    // the station is missing, the mode machine's driver takes the serial fast-poll time-out
    // instead.
    CommsDriver *station = ip ? m_ipStations->find(m_ipStation) : nullptr;
    if (station) {
        // With 0 retries each request is tried once, with the fast-poll reply time-out.
        station->setRetries(0);
        station->setReplyTimeout(static_cast<uint32_t>(settings->getIPFastPollReplyTimeout()));
    } else if (CommsDriver *driver = m_modes->driver()) {
        driver->setRetries(0);
        driver->setReplyTimeout(static_cast<uint32_t>(settings->getFastPollReplyTimeout()));
    }
    // The flag is set before the poll starts, and the command stays busy.
    m_pollActive = true;
    const bool status = FormSelect->GetSelectedIndex() == 0;
    if (ip)
        status ? m_modes->ipManager().startFastPollStatus(m_ipStation)
               : m_modes->ipManager().startFastPollDeviceModification(m_ipStation);
    else
        status ? m_modes->basicManager().startFastPollStatus(m_deviceAddress)
               : m_modes->basicManager().startFastPollDeviceModification(m_deviceAddress);
}

// ---------------------------------------------------------------------------------------------
// M: request all test results (IP), polling start (LCC)

void TFormMain::ActionMExecute()
{
    const int m = mode();
    if (m == modeLcc) {
        // LCC mode takes no command lock. It disables the file, reset and configuration menus,
        // aborts any running poll and then starts polling the listed transponders.
        m_busy = true;
        EnableFileAndResetCommands(false);
        EnableConfigurationMenu(false);
        if (m_modes->pollActive())
            ActionTExecute();
        if (m_modes->hdlcDriver()) {
            m_modes->startPolling(m_lccNumber, m_tprAddresses);
        } else {
            // Without an HDLC driver an information box is shown and busy is cleared; the menus
            // stay disabled.
            m_services.boxes->show("HDLC SCC Device cannot be opened", MessageBox::Icon::Information);
            m_busy = false;
        }
        return;
    }
    lockForCommand();
    if (runPackageCommand(*this, 12))
        return;
    m_busy = true;
    // The records are sought by station name whatever the mode, but only IP mode uses them.
    const Records r = recordsOnDisplay(true, m_deviceAddress, m_ipStation);
    if (m == modeIp && r.description) {
        // An EMI94xx is asked for its results by the station name.
        if (m_deviceKind == sfEMI94xx && dynamic_cast<StaticEMI94xx *>(r.description)) {
            m_modes->ipManager().sendRequestAllTestResults(m_ipStation);
            return;
        }
        // An integrated MS3 or MS4 sends the request to its EMI part by name.
        StaticTwoPartSign *sign = dynamic_cast<StaticMS3Int *>(r.description);
        if (!sign)
            sign = dynamic_cast<StaticMS4Int *>(r.description);
        if (sign && (m_deviceKind == sfMS3 || m_deviceKind == sfMS4)) {
            m_modes->ipManager().sendRequestAllTestResults(sign->getEmiName());
            return;
        }
    }
    // Any other case sends nothing and releases the lock.
    releaseCommand();
}

// ---------------------------------------------------------------------------------------------
// P: auto step, T: abort, and the manual advance between the steps of a run

void TFormMain::ActionPExecute()
{
    CommsManager *manager = m_modes->manager();
    // In LCC mode, or with no manager, nothing changes; the click handler then restores the button
    // from its unchanged label.
    if (mode() == modeLcc || !manager)
        return;
    const bool autoStep = manager->isAutoStep();
    const QString hint =
        autoStep ? QStringLiteral("Set Auto Step mode") : QStringLiteral("Set Single Step mode");
    // The label and check show the mode after the flip, and the tooltip offers the reverse. With
    // auto step on, the label becomes "SINGLE STE&P", the button is checked, the hint reads "Set
    // Auto Step mode" and the manager switches auto step off.
    SpeedButtonAutoStep->setText(autoStep ? QStringLiteral("SINGLE STE&P") : QStringLiteral("AUTO STE&P"));
    SpeedButtonAutoStep->setChecked(autoStep);
    SpeedButtonAutoStep->setToolTip(hint);
    m_actions[CM::actAutoStep]->setToolTip(hint);
    manager->setAutoStep(!autoStep);
}
