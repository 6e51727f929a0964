/*
 * Carries out the four command keys of the main window (SET, STATUS REQUEST, TEST and REQUEST TEST
 * RESULT) and fills the sign dialogs they use. Each ActionXExecute locks the window and then
 * branches on the mode. Serial and IP modes set m_busy, build a request from a dialog for the
 * device on display, and call releaseCommand when nothing is sent. LCC mode picks a device through
 * FormSetDevice and sends an HDLC request. Diagnostic and test modes run package script step 0 to
 * 3, and script modes drive the processor. The Prepare helpers load a sign's configured (static)
 * and live (dynamic) description into a dialog and fail when either is missing or of another
 * family.
 */
#include "forms/main/TFormMainRunsSupport.h"
#include "forms/main/TFormMainSetCalls.h"

#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/SignFamily.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMS.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMS.h"
#include "forms/script/TFormSelect.h"
#include "forms/signs/TFormAspects.h"
#include "forms/signs/TFormEMI94xxAspects.h"
#include "forms/signs/TFormMessage.h"
#include "forms/signs/TFormSetDevice.h"
#include "forms/signs/TFormVMSFace.h"
#include "modes/CommandChoices.h"
#include "script/DynamicFunctionsManager.h"
#include "script/Processor.h"

#include <QCheckBox>
#include <QComboBox>

// SET, STATUS REQUEST, TEST and REQUEST TEST RESULT, and the dialog pickers they share.

using namespace setcalls;
namespace choices = commandChoices;

namespace {

// Loads the dialog when the configured and the live description are both of the kind it shows.
template <class Static, class Dynamic, class Form>
bool loadPair(Form *form, const StaticSign *configured, const DynamicSign *live)
{
    // dynamic_cast gives null when a description belongs to another family, for example a
    // StaticEMS passed for the aspects dialog. Then nothing is loaded and false is returned.
    const auto *s = dynamic_cast<const Static *>(configured);
    const auto *d = dynamic_cast<const Dynamic *>(live);
    if (!form || !s || !d)
        return false;
    // Neither load runs unless the form and both descriptions are present, so a failed call never
    // leaves the dialog half loaded.
    form->LoadStaticSign(s);
    form->LoadDynamicSign(d);
    return true;
}

// Addresses outside 0..255 are refused before the narrowing cast. Without that check, 256 would
// wrap to 0 and load the device at address 0.
template <class Static, class Dynamic, class Form> bool loadAt(Form *form, int address, int tpr, int lcc)
{
    // siteTransponder takes the LCC first and then the TPR. A null transponder fails the load.
    std::shared_ptr<Transponder> t = siteTransponder(lcc, tpr);
    if (!t || address < 0 || address > 255)
        return false;
    const auto a = static_cast<uint8_t>(address);
    return loadPair<Static, Dynamic>(form, t->getStaticSign(a), t->getDynamicSign(a));
}

// The sign is found by name rather than by address; the callers pass the ip-and-port string as
// that name.
template <class Static, class Dynamic, class Form>
bool loadByName(Form *form, const std::string &name, int tpr, int lcc)
{
    std::shared_ptr<Transponder> t = siteTransponder(lcc, tpr);
    return t && loadPair<Static, Dynamic>(form, t->getStaticSignByName(name), t->getDynamicSignByName(name));
}

// Runs the dialog modally. Only acceptance counts, so Cancel or closing the window gives false.
bool accepted(QDialog *dialog)
{
    return dialog->exec() == QDialog::Accepted;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The dialog pickers

bool TFormMain::PrepareAspectsForm(int address, int tpr, int lcc)
{
    // The Prepare pairs differ only in sign family and dialog, and each Ip variant finds its sign
    // by name.
    return loadAt<StaticEMI, DynamicEMI>(FormAspects, address, tpr, lcc);
}

bool TFormMain::PrepareAspectsFormIp(const std::string &ipAndPort, int tpr, int lcc)
{
    return loadByName<StaticEMI, DynamicEMI>(FormAspects, ipAndPort, tpr, lcc);
}

bool TFormMain::PrepareMessageForm(int address, int tpr, int lcc)
{
    return loadAt<StaticEMS, DynamicEMS>(FormMessage, address, tpr, lcc);
}

bool TFormMain::PrepareMessageFormIp(const std::string &ipAndPort, int tpr, int lcc)
{
    return loadByName<StaticEMS, DynamicEMS>(FormMessage, ipAndPort, tpr, lcc);
}

bool TFormMain::PrepareVmsFaceForm(int address, int tpr, int lcc)
{
    return loadAt<StaticVMS, DynamicVMS>(FormVMSFace, address, tpr, lcc);
}

bool TFormMain::PrepareVmsFaceFormIp(const std::string &ipAndPort, int tpr, int lcc)
{
    return loadByName<StaticVMS, DynamicVMS>(FormVMSFace, ipAndPort, tpr, lcc);
}

bool TFormMain::PrepareEmi94xxAspectsForm(int address, int tpr, int lcc)
{
    return loadAt<StaticEMI94xx, DynamicEMI94xx>(FormEMI94xxAspects, address, tpr, lcc);
}

bool TFormMain::PrepareEmi94xxAspectsFormIp(const std::string &ipAndPort, int tpr, int lcc)
{
    return loadByName<StaticEMI94xx, DynamicEMI94xx>(FormEMI94xxAspects, ipAndPort, tpr, lcc);
}

void TFormMain::PrepareTestParameterSelection(uint8_t current)
{
    // The select dialog is shared with the two-part status and test-result pickers, so Reset
    // clears their items before the test parameter list goes in.
    FormSelect->Reset();
    FormSelect->SetCaption(choices::testParameterCaption);
    for (const std::string &item : choices::testParameterItems())
        FormSelect->AddItem(item);
    // The current parameter of the live sign is preselected, so the last choice stored by TEST
    // appears again.
    FormSelect->SetSelectedIndex(current);
    FormSelect->CheckBoxAutoResult->show();
    FormSelect->ComboBoxSelection->move(FormSelect->ComboBoxSelection->x(), 20);
}

// Command "A" is SET and "C" is TEST. On true, code holds the SAC, recall code or test parameter.
// Cancelling or an unhandled family gives false, so VMS, EMI94xx and two-part signs send nothing
// from LCC mode.
bool TFormMain::ChooseSetOrTestParameter(uint8_t &code, const std::string &command, int kind, int address,
                                         int tpr, int lcc)
{
    const bool set = command == "A";
    const bool test = command == "C";
    if ((set || test) && kind == sfEMI) {
        FormAspects->SetTestMode(test);
        if (!PrepareAspectsForm(address, tpr, lcc) || !accepted(FormAspects))
            return false;
        code = static_cast<uint8_t>(FormAspects->GetSac());
        return true;
    }
    if (set && kind == sfEMS) {
        if (!PrepareMessageForm(address, tpr, lcc))
            return false;
        // This lock applies to the LCC SET. setMessageSign removes it with UnlockRecallMsg before
        // serial or IP use.
        FormMessage->SetRecallMsgLock(true, true);
        if (!accepted(FormMessage))
            return false;
        bool lanterns = false;
        // Only the recall code is passed on to the HDLC request.
        FormMessage->GetRecallSelection(lanterns, code);
        return true;
    }
    if (test && kind == sfEMS) {
        // When the transponder or the live EMS is missing, true is returned with code untouched.
        // Both callers start code at 0, so test parameter 0 is sent without asking.
        std::shared_ptr<Transponder> t = siteTransponder(lcc, tpr);
        const auto *sign =
            t && address >= 0 && address <= 255
                ? dynamic_cast<const DynamicEMS *>(t->getDynamicSign(static_cast<uint8_t>(address)))
                : nullptr;
        if (!sign)
            return true;
        PrepareTestParameterSelection(sign->getTestParameter());
        if (!accepted(FormSelect))
            return false;
        code = static_cast<uint8_t>(FormSelect->GetSelectedIndex());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// What every command shares

void TFormMain::runPackageStep(int tag)
{
    // m_busy is set before the lookup. The tag follows the key: 0 for A, 1 for B, 2 for C, 3 for
    // D. Without a functions manager, the window is released at once.
    m_busy = true;
    DynamicFunctionsManager *functions = DynamicFunctionsManager::getInstance();
    if (!functions) {
        releaseCommand();
        return;
    }
    // Releases the window itself when the script cannot start.
    RunPackageFunction(functions->getFunctionScript(m_deviceKind, tag));
}

bool TFormMain::chooseLccDevice(int preselect, int &address, int &kind)
{
    // With no site object, site address 0 is passed to the list.
    COBS *site = COBS::getInstance();
    FormSetDevice->FillDeviceList(site ? site->getAddress() : 0, m_lccNumber, m_tprAddress, preselect);
    if (!accepted(FormSetDevice))
        return false;
    address = FormSetDevice->GetDeviceAddress();
    // The family is derived from the chosen device type, and the ChooseSetOrTestParameter branches
    // then switch on it.
    kind = ConfigurationManager::getInstance()->getSignFamily(FormSetDevice->GetDeviceType());
    return true;
}

// ---------------------------------------------------------------------------------------------
// A: SET

void TFormMain::ActionAExecute()
{
    // The window is locked in every mode. The LCC branch never calls releaseCommand here.
    lockForCommand();
    switch (mode()) {
    case modeTpr:
    case modeIp:
        m_busy = true;
        // A false result means the dialog was refused or could not be loaded; the window is
        // released because no request went out.
        if (!setDeviceOnDisplay())
            releaseCommand();
        break;
    case modeLcc:
        setDevicesLcc();
        break;
    case modeDiagnostic:
    case modeTest:
        runPackageStep(0);
        break;
    case modeScript:
    case modeIpScript:
        // The processor thread is started only when it is not already running. startScript(false)
        // runs the script freely, unlike the single step of STATUS REQUEST.
        if (!m_processor->isRunning())
            StartScriptThread();
        m_autoRunActive = true;
        m_stepPending = false;
        m_processor->startScript(false);
        UpdateScriptStatus();
        UpdateControls();
        break;
    default:
        break;
    }
}

// Returns false when a dialog cannot be loaded or is cancelled, so the caller releases the window.
// Serial and IP modes pass 0 as both TPR and LCC to the Prepare helpers.
bool TFormMain::setDeviceOnDisplay()
{
    const bool ip = mode() == modeIp;
    const SignPart device = deviceOnDisplay(*this);
    switch (m_deviceKind) {
    case sfEMI: {
        FormAspects->SetTestMode(false);
        FormAspects->SetIpMode(ip);
        // IP mode finds the sign by m_ipStation and serial mode by m_deviceAddress.
        if (!(ip ? PrepareAspectsFormIp(m_ipStation, 0, 0) : PrepareAspectsForm(m_deviceAddress, 0, 0)) ||
            !accepted(FormAspects))
            return false;
        bool amber = false;
        bool red = false;
        int bright = 0;
        int driveCode = 0;
        FormAspects->GetAspectSelection(amber, red, bright, driveCode);
        const bool autoStatus = FormAspects->m_autoStatus;
        // The lambda has auto parameters, so one body serves whichever manager and destination
        // toManager passes for the ip flag.
        toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
            manager.sendSet(to, red, amber, bright, static_cast<uint8_t>(driveCode), autoStatus);
        });
        return true;
    }
    case sfEMS:
        return setMessageSign(ip, device);
    case sfVMS: {
        FormVMSFace->SetIpMode(ip);
        if (!(ip ? PrepareVmsFaceFormIp(m_ipStation, 0, 0) : PrepareVmsFaceForm(m_deviceAddress, 0, 0)))
            return false;
        // The configured sign is needed for its mnemonic, which goes out as the sign type. It is
        // checked before the dialog opens, so a missing configuration never shows the dialog.
        const StaticSign *sign = configuredOnDisplay(*this);
        if (!sign || !accepted(FormVMSFace))
            return false;
        const std::string signType = sign->getMnemonic();
        uint8_t face = 0;
        int bright = 0;
        bool lanterns = false;
        int protocol = 0;
        FormVMSFace->GetFaceSelection(face, bright, lanterns, protocol);
        const bool autoStatus = FormVMSFace->m_autoStatus;
        toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
            manager.sendSetFace(to, face, signType, protocol, bright, lanterns, autoStatus);
        });
        return true;
    }
    case sfEMI94xx: {
        FormEMI94xxAspects->SetTestMode(false);
        FormEMI94xxAspects->SetIpMode(ip);
        if (!(ip ? PrepareEmi94xxAspectsFormIp(m_ipStation, 0, 0)
                 : PrepareEmi94xxAspectsForm(m_deviceAddress, 0, 0)) ||
            !accepted(FormEMI94xxAspects))
            return false;
        int sac = 0;
        int countDown = 0;
        FormEMI94xxAspects->GetSacSelection(sac, countDown);
        const bool autoStatus = FormEMI94xxAspects->m_autoStatus;
        toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
            manager.sendSetData(to, static_cast<uint8_t>(sac), autoStatus, countDown);
        });
        return true;
    }
    case sfMS3:
    case sfMS4:
        // The flag is true for MS4 and false for MS3.
        return SetTwoPartSign(m_deviceKind == sfMS4);
    default:
        return false;
    }
}

bool TFormMain::setMessageSign(bool ip, const SignPart &device)
{
    FormMessage->SetIpMode(ip);
    // A lock left by an LCC command would keep the engineer from choosing text or recall here.
    FormMessage->UnlockRecallMsg();
    if (!(ip ? PrepareMessageFormIp(m_ipStation, 0, 0) : PrepareMessageForm(m_deviceAddress, 0, 0)))
        return false;
    const StaticSign *sign = configuredOnDisplay(*this);
    if (!sign)
        return false;
    const std::string signType = sign->getMnemonic();
    // The message sign type, found by mnemonic, supplies the line count used to format the data. A
    // missing type fails before the dialog is shown.
    std::shared_ptr<MessageSign> type = ConfigurationManager::getInstance()->findMessageSign(signType);
    if (!type || !accepted(FormMessage))
        return false;
    const int lines = type->getLines();
    const bool autoStatus = FormMessage->m_autoStatus;
    bool lanterns = false;
    std::string data;
    if (FormMessage->isRecallMsgChecked()) {
        uint8_t code = 0;
        FormMessage->GetRecallSelection(lanterns, code);
        // A recall code within emsRecallLimit recalls the stored message by code and sends no
        // text.
        if (choices::recallsStoredMessage(code, choices::emsRecallLimit)) {
            toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
                manager.sendRecallMessage(to, signType, code, lanterns, autoStatus);
            });
            return true;
        }
        // Beyond the stored messages the sign is blanked.
        data = choices::multiMessageData({}, lines);
    } else {
        std::string text;
        // A refused text selection sends nothing, and the caller then releases the window.
        if (!FormMessage->GetMessageSelection(lanterns, text))
            return false;
        data = choices::multiMessageData(text, lines);
    }
    toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
        manager.sendMultiMessage(to, signType, data, lanterns, autoStatus);
    });
    return true;
}

// SET DEVICES: the command buttons stay usable and the window is not refreshed.
void TFormMain::setDevicesLcc()
{
    int address = 0;
    int kind = sfNone;
    // Preselect 0 is passed here, while STATUS REQUEST passes 255. Cancelling either dialog ends
    // the command with no request.
    if (!chooseLccDevice(0, address, kind))
        return;
    uint8_t code = 0;
    if (!ChooseSetOrTestParameter(code, "A", kind, address, m_tprAddress, m_lccNumber))
        return;
    // sendHdlcRequest supplies the TPR, LCC, zero byte and message sequence number to the encoder
    // lambda. The device address is narrowed to one byte.
    mainruns::sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                              [&](ByteSequence &message, ByteSequence &logCopy, uint8_t tpr, uint8_t lcc,
                                  uint8_t zero, uint8_t msn) {
                                  return HDLCMsgEncoder::encodeSetDevices(message, logCopy, tpr, lcc, zero,
                                                                          msn, static_cast<uint8_t>(address),
                                                                          code);
                              });
}

// ---------------------------------------------------------------------------------------------
// B: STATUS REQUEST, D: REQUEST TEST RESULT

void TFormMain::ActionBExecute()
{
    lockForCommand();
    switch (mode()) {
    case modeTpr:
    case modeIp:
        m_busy = true;
        if (!requestFromDevice(false))
            releaseCommand();
        break;
    case modeLcc: {
        int address = 0;
        int kind = sfNone;
        // This early return ends the switch just as break would.
        if (!chooseLccDevice(255, address, kind))
            return;
        mainruns::sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                                  [&](ByteSequence &message, ByteSequence &logCopy, uint8_t tpr, uint8_t lcc,
                                      uint8_t zero, uint8_t msn) {
                                      return HDLCMsgEncoder::encodeRequestDeviceStatusData(
                                          message, logCopy, tpr, lcc, zero, msn,
                                          static_cast<uint8_t>(address));
                                  });
        break;
    }
    case modeDiagnostic:
    case modeTest:
        runPackageStep(1);
        break;
    case modeScript:
    case modeIpScript:
        // A paused run is let go first, as the AUTO RUN key would.
        if (m_scriptPaused && m_commandActions[0]->isEnabled())
            ActionAExecute();
        // Single step: m_stepPending is set and auto run cleared, the opposite of the SET key.
        if (!m_processor->isRunning())
            StartScriptThread();
        m_autoRunActive = false;
        m_stepPending = true;
        m_processor->startScript(true);
        UpdateScriptStatus();
        UpdateControls();
        break;
    default:
        break;
    }
}

// Serial and IP modes: a two-part sign asks which part answers; every other device is asked at once.
bool TFormMain::requestFromDevice(bool testResult)
{
    // Returns false only when the part picker is cancelled. Every other path sends a request and
    // returns true.
    const bool ip = mode() == modeIp;
    TwoPartOnDisplay sign;
    if (!twoPartOnDisplay(*this, sign)) {
        toManager(*m_modes, ip, deviceOnDisplay(*this), [&](auto &manager, const auto &to) {
            if (testResult)
                manager.sendRequestTestResult(to);
            else
                manager.sendStatusRequest(to);
        });
        return true;
    }
    FormSelect->Reset();
    FormSelect->SetCaption(testResult ? "Select Req Test Result Type" : "Select Status Reply Type");
    for (const std::string &item : choices::partItems(m_deviceKind == sfMS4, true))
        FormSelect->AddItem(item);
    if (!accepted(FormSelect))
        return false;
    // Index 0 asks the sign's own part, 1 the EMI indicator, and 2 both at once. For example,
    // choosing 1 on an MS4 sends the request to sign.emi alone.
    const int choice = FormSelect->GetSelectedIndex();
    if (choice == 2) {
        // A choice of 2 sends one paired request carrying both the text part and the indicator.
        toManager(*m_modes, ip, sign.own, sign.emi,
                  [&](auto &manager, const auto &text, const auto &indicator) {
                      if (testResult)
                          manager.sendRequestTestResultPair(text, indicator);
                      else
                          manager.sendStatusRequestPair(text, indicator);
                  });
        return true;
    }
    // Any index other than 1 or 2 falls back to the sign's own part.
    toManager(*m_modes, ip, choice == 1 ? sign.emi : sign.own, [&](auto &manager, const auto &to) {
        if (testResult)
            manager.sendRequestTestResult(to);
        else
            manager.sendStatusRequest(to);
    });
    return true;
}

void TFormMain::ActionDExecute()
{
    lockForCommand();
    switch (mode()) {
    case modeTpr:
    case modeIp:
        m_busy = true;
        if (!requestFromDevice(true))
            releaseCommand();
        break;
    case modeLcc:
        deviceDataLcc();
        break;
    case modeDiagnostic:
    case modeTest:
        runPackageStep(3);
        break;
    case modeScript:
    case modeIpScript: {
        // The thread is stopped first. The search for the next line then starts from 0, so the
        // position shown is the first runnable line.
        if (m_processor->isRunning())
            StopScriptThread();
        m_scriptPaused = false;
        int script = 0;
        int line = 0;
        if (m_processor->findNextLine(0, script, line))
            ShowScriptPosition(script, line);
        UpdateScriptStatus();
        UpdateControls();
        break;
    }
    default:
        break;
    }
}

// DEVICE DATA: an EMI gets the request without text, an EMS the text typed for it; other kinds get
// nothing. Whatever ends it early leaves the window as it is: in LCC mode it stays busy while the
// polling runs, and only ABORT or leaving the mode ends that.
void TFormMain::deviceDataLcc()
{
    int address = 0;
    int kind = sfNone;
    // Preselect 0 as in SET DEVICES. Cancelling leaves the window as it is.
    if (!chooseLccDevice(0, address, kind))
        return;
    bool lanterns = false;
    std::string data;
    if (kind == sfEMS) {
        if (!PrepareMessageForm(address, m_tprAddress, m_lccNumber))
            return;
        // Unlike SET DEVICES, this lock has false as its first argument.
        FormMessage->SetRecallMsgLock(false, true);
        if (!accepted(FormMessage))
            return;
        std::string text;
        if (!FormMessage->GetMessageSelection(lanterns, text))
            return;
        const std::shared_ptr<MessageSign> type =
            ConfigurationManager::getInstance()->findMessageSign(FormSetDevice->GetDeviceType());
        if (!type)
            return;
        data = choices::multiMessageData(text, type->getLines());
        // The CRC-12 of exactly the data sent is stored as the expected CRC on the live EMS, when
        // the transponder and sign exist. If either is missing, the data is still sent.
        if (std::shared_ptr<Transponder> t = siteTransponder(m_lccNumber, m_tprAddress))
            if (auto *sign = dynamic_cast<DynamicEMS *>(t->getDynamicSign(static_cast<uint8_t>(address))))
                sign->setExpectedCrc(calculateCrc12(data.data(), static_cast<int>(data.size())));
    } else if (kind != sfEMI) {
        // Only EMI and EMS reach the send. An EMI sends empty data with lanterns off.
        return;
    }
    HDLCDriver *driver = m_modes->hdlcDriver();
    if (!driver)
        return;
    ByteSequence parts[HDLCMsgEncoder::maxParts];
    ByteSequence message;
    int count = 0;
    // The sequence number is read from the driver here, not supplied by sendHdlcRequest. The
    // encoder fills parts and sets count to how many frames, each bounded by
    // defaultMaxFrameLength. Nothing is sent when encoding fails.
    if (HDLCMsgEncoder::encodeDeviceData(parts, message, m_tprAddress, static_cast<uint8_t>(m_lccNumber), 0,
                                         static_cast<uint8_t>(driver->getSequenceNumber()),
                                         static_cast<uint8_t>(address), data, lanterns,
                                         HDLCMsgEncoder::defaultMaxFrameLength, count))
        driver->sendMessages(m_lccNumber, parts, count, message, m_tprAddress);
}

// ---------------------------------------------------------------------------------------------
// C: TEST

void TFormMain::ActionCExecute()
{
    lockForCommand();
    switch (mode()) {
    case modeTpr:
    case modeIp:
        m_busy = true;
        if (!testDeviceOnDisplay())
            releaseCommand();
        break;
    case modeLcc: {
        int address = 0;
        int kind = sfNone;
        if (!chooseLccDevice(0, address, kind))
            return;
        uint8_t code = 0;
        // The TEST parameter for the chosen device: an EMI aspect code, or the EMS test parameter.
        // Other families end the command here.
        if (!ChooseSetOrTestParameter(code, "C", kind, address, m_tprAddress, m_lccNumber))
            return;
        mainruns::sendHdlcRequest(m_modes->hdlcDriver(), m_lccNumber, m_tprAddress,
                                  [&](ByteSequence &message, ByteSequence &logCopy, uint8_t tpr, uint8_t lcc,
                                      uint8_t zero, uint8_t msn) {
                                      return HDLCMsgEncoder::encodeTestDevices(
                                          message, logCopy, tpr, lcc, zero, msn,
                                          static_cast<uint8_t>(address), code);
                                  });
        break;
    }
    case modeDiagnostic:
    case modeTest:
        runPackageStep(2);
        break;
    case modeScript:
    case modeIpScript:
        // Each press flips the pause state.
        SetScriptPause(!m_scriptPaused);
        UpdateScriptStatus();
        UpdateControls();
        break;
    default:
        break;
    }
}

// Same contract as setDeviceOnDisplay: false releases the window in the caller, and true means a
// request was handed to the manager.
bool TFormMain::testDeviceOnDisplay()
{
    const bool ip = mode() == modeIp;
    const SignPart device = deviceOnDisplay(*this);
    switch (m_deviceKind) {
    case sfEMI: {
        FormAspects->SetTestMode(true);
        FormAspects->SetIpMode(ip);
        if (!(ip ? PrepareAspectsFormIp(m_ipStation, 0, 0) : PrepareAspectsForm(m_deviceAddress, 0, 0)) ||
            !accepted(FormAspects))
            return false;
        bool amber = false;
        bool red = false;
        int bright = 0;
        int driveCode = 0;
        FormAspects->GetAspectSelection(amber, red, bright, driveCode);
        const bool autoResult = FormAspects->m_autoStatus;
        toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
            // Unlike SET, the brightness read from the dialog is not sent with the test.
            manager.sendTest(to, red, amber, static_cast<uint8_t>(driveCode), autoResult);
        });
        return true;
    }
    case sfEMS: {
        auto *sign = dynamic_cast<DynamicEMS *>(liveOnDisplay(*this));
        // Both the live DynamicEMS and the configured StaticEMS must exist, or no dialog is shown.
        if (!sign || !dynamic_cast<const StaticEMS *>(configuredOnDisplay(*this)))
            return false;
        PrepareTestParameterSelection(sign->getTestParameter());
        if (!accepted(FormSelect))
            return false;
        const auto parameter = static_cast<uint8_t>(FormSelect->GetSelectedIndex());
        // The chosen parameter is stored on the live sign, so the next TEST preselects it through
        // PrepareTestParameterSelection.
        sign->setTestParameter(parameter);
        // This check box is the one PrepareTestParameterSelection shows.
        const bool autoResult = FormSelect->CheckBoxAutoResult->isChecked();
        toManager(*m_modes, ip, device,
                  [&](auto &manager, const auto &to) { manager.sendTestStage(to, parameter, autoResult); });
        return true;
    }
    case sfMS3:
    case sfMS4:
        return TestTwoPartSign(m_deviceKind == sfMS4);
    case sfEMI94xx: {
        FormEMI94xxAspects->SetTestMode(true);
        FormEMI94xxAspects->SetIpMode(ip);
        if (!(ip ? PrepareEmi94xxAspectsFormIp(m_ipStation, 0, 0)
                 : PrepareEmi94xxAspectsForm(m_deviceAddress, 0, 0)) ||
            !accepted(FormEMI94xxAspects))
            return false;
        int sac = 0;
        int countDown = 0;
        FormEMI94xxAspects->GetSacSelection(sac, countDown);
        const bool autoResult = FormEMI94xxAspects->m_autoStatus;
        toManager(*m_modes, ip, device, [&](auto &manager, const auto &to) {
            // Only the SAC goes out with the test.
            manager.sendTestCode(to, static_cast<uint8_t>(sac), autoResult);
        });
        return true;
    }
    default:
        return false;
    }
}
