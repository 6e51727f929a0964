#include "forms/main/TFormMainRunsSupport.h"

#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/manager/BasicModeManager.h"
#include "comms/manager/IpModeManager.h"
#include "components/TMS3IntMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4IntMimic.h"
#include "components/TMS4Mimic.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/catalogue/MessageSign.h"
#include "core/catalogue/VariMessageSign.h"
#include "devices/DynamicMS3.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
#include "forms/script/TFormSelect.h"
#include "forms/script/TFormTestSequence.h"
#include "forms/signs/TFormFaultReport.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS3Int.h"
#include "forms/signs/TFormSetMS4.h"
#include "forms/signs/TFormSetMS4Int.h"
#include "forms/status/TFormStatus.h"
#include "modes/ModeMachine.h"

#include <QCheckBox>
#include <QDialog>

// SET ALL ASPECTS, TEST ALL ASPECTS and GET ALL STATUS with their two-part and LCC forms.

using namespace mainruns;

// ---------------------------------------------------------------------------------------------
// H: set all aspects / faces

bool TFormMain::SendMs3AllAspects(bool integrated, const std::string &signType, uint8_t textAddress,
                                  uint8_t emiAddress, const std::string &textName, const std::string &emiName,
                                  const std::string &emiMnemonic, int &displayState)
{
    TFormSetMS3Base *dialog = integrated ? static_cast<TFormSetMS3Base *>(FormSetMS3Int)
                                         : static_cast<TFormSetMS3Base *>(FormSetMS3);
    uint8_t lanterns = 0;
    std::string text;
    if (!dialog->GetMessageSelection(lanterns, text))
        return false;
    uint8_t recalled = 0;
    dialog->GetRecallSelection(lanterns, recalled);
    const bool recall = dialog->isRecallMsgChecked();
    displayState = dialog->GetDisplayState();
    auto show = [&](TMS3Mimic::MS3State state) {
        if (integrated)
            FormStatus->MS3IntMimicSet->SetMS3State(state);
        else
            FormStatus->MS3MimicSet->SetMS3State(state);
    };
    show(displayState == TextSignMessage::displayEmiOnly ? TMS3Mimic::MS3PartEMI : TMS3Mimic::MS3Both);
    if (displayState == TextSignMessage::displayNone) {
        show(TMS3Mimic::MS3Off);
        return true;
    }
    const bool ip = mode() == modeIp;
    if (recall) {
        if (ip)
            m_modes->ipManager().setMs3PairRecall(textName, emiName, signType, recalled, emiMnemonic);
        else
            m_modes->basicManager().setMs3PairRecall(textAddress, emiAddress, signType, recalled,
                                                     emiMnemonic);
        return true;
    }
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
    const bool testPicture = dialog->CheckBoxTestBitmap->isChecked();
    const int picture = dialog->GetTestBitmapNumber();
    int lines = dialog->GetLineCount();
    displayState = dialog->GetDisplayState();
    if (integrated)
        FormStatus->MS4IntMimicSet->SetMS4State(FormSetMS4Int->MS4IntMimic->GetMS4State());
    else
        FormStatus->MS4MimicSet->SetMS4State(FormSetMS4->MS4Mimic->GetMS4State());
    const std::shared_ptr<MS4Sign> record = ConfigurationManager::getInstance()->findMS4Sign(signType);
    if (!record)
        return false;
    if (lines == 0)
        lines = record->getBlankMessageLines();
    const bool ip = mode() == modeIp;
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
    for (const bool named : {false, true})
        for (const bool integrated : {false, true}) {
            StaticSign *s = named ? tpr.getStaticSignByName(name) : tpr.getStaticSign(address);
            DynamicSign *d = named ? tpr.getDynamicSignByName(name) : tpr.getDynamicSign(address);
            const bool found = integrated
                                   ? dynamic_cast<StaticInt *>(s) && dynamic_cast<DynamicInt *>(d)
                                   : dynamic_cast<StaticNormal *>(s) && dynamic_cast<DynamicNormal *>(d);
            if (found) {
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
    if (!r.transponder) {
        releaseCommand();
        return;
    }
    BasicModeManager &serial = m_modes->basicManager();
    IpModeManager &net = m_modes->ipManager();
    const std::string &type = r.signType;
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
        const bool integrated = description->isIntegrated();
        if (ms3) {
            // The dialog holds the sign's last SET, which the run sets again.
            if (integrated) {
                FormSetMS3Int->SetTestMode(false);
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
            auto *sign = dynamic_cast<DynamicMS3 *>(device);
            sign->setDisplayState(
                displayState == TextSignMessage::displayEmiOnly ? TextSignMessage::displayEmiOnly
                : displayState == TextSignMessage::displayNone  ? TextSignMessage::displayNone
                                                                : TextSignMessage::displayTextAndEmi);
            if (displayState == TextSignMessage::displayNone)
                break; // nothing was sent
        } else {
            dynamic_cast<DynamicMS4 *>(device)->setDisplayState(
                displayState == TextSignMessage::displayEmiOnly ? TextSignMessage::displayEmiOnly
                                                                : TextSignMessage::displayTextAndEmi);
        }
        return;
    }
    default:
        break;
    }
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
        if (!chooseStages(*FormTestSequence, catalogue->findMessageSign(type), stages))
            break;
        ip ? net.startTestSequence(m_ipStation, type, stages)
           : serial.startTestSequence(m_deviceAddress, type, stages);
        return;
    }
    case sfMS3:
    case sfMS4: {
        const bool ms3 = m_deviceKind == sfMS3;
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
        const int item = FormSelect->GetSelectedIndex();
        const uint8_t text = static_cast<uint8_t>(sign->getEmsAddress());
        const uint8_t emi = static_cast<uint8_t>(sign->getEmiAddress());
        const std::string textName = sign->getEmsName();
        const std::string emiName = sign->getEmiName();
        const std::string emiType = sign->getEmiMnemonic();
        if (item == 1) {
            if (sign->isIntegrated())
                ip ? net.startTestAllSacs(emiName, emiType) : serial.startTestAllSacs(emi, emiType);
            else
                ip ? net.startTestAllAspects(emiName, emiType) : serial.startTestAllAspects(emi, emiType);
            return;
        }
        int stages = 1;
        const bool chosen = ms3 ? chooseStages(*FormTestSequence, catalogue->findMS3Sign(type), stages)
                                : chooseStages(*FormTestSequence, catalogue->findMS4Sign(type), stages);
        if (!chosen)
            break;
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
        if (FormFaultReport->exec() != QDialog::Accepted)
            return;
        int deviceType = 0;
        int device = 0;
        int faultType = 0;
        int faultData = 0;
        if (!FormFaultReport->GetFaultReport(deviceType, device, faultType, faultData))
            return;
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
