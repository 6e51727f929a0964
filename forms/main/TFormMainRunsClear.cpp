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
#include "devices/DynamicMS4.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS4.h"
#include "forms/signs/TFormMessage.h"
#include "forms/signs/TFormSetMS3.h"
#include "forms/signs/TFormSetMS3Int.h"
#include "forms/signs/TFormSetMS4.h"
#include "forms/signs/TFormSetMS4Int.h"
#include "forms/status/TFormStatus.h"
#include "modes/ModeMachine.h"

#include <QDialog>
#include <algorithm>
#include <vector>

// CLEAR, and SITE DATA in LCC mode.

using namespace mainruns;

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
        if (!tpr || !driver)
            return;
        std::vector<int32_t> words(SiteData::capacity);
        int count = 0;
        tpr->getSiteData(words, count);
        ByteSequence parts[HDLCMsgEncoder::maxParts];
        ByteSequence logCopy;
        int partCount = 0;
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
        if (lines == 0)
            break;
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
