#include "devices/DynamicVMSCIE.h"

#include "comms/Rs485Decoder.h"
#include "configuration/FaultReport.h"
#include "core/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSCIE::DynamicVMSCIE(Transponder *transponder, uint8_t address)
    : DynamicVMS(transponder, address), m_statistics(VMSStatistics::getInstance())
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

DynamicVMSCIE::DynamicVMSCIE(Transponder *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected), m_statistics(VMSStatistics::getInstance())
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

DynamicVMSCIE::~DynamicVMSCIE() = default;

void DynamicVMSCIE::clearSet()
{
    m_setLanterns = 0;
    m_setAmber = 0;
    m_setBright = 1;
    m_setFace = 0;
}

void DynamicVMSCIE::clearStatus()
{
    m_statusLanternsFailed = 0;
    m_statusFlasherSyncFailed = 0;
    m_statusBright = 0;
    m_statusLanternsSet = 0;
    m_statusFace = 0;
}

void DynamicVMSCIE::reset()
{
    Lock lock(m_lock);
    m_setPending = 0;
    clearSet();
    clearStatus();
    m_deviceModification = DeviceModification{};
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
    m_lastSetData1 = 0;
    m_lastSetData2 = 0;
}

void DynamicVMSCIE::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    if (linkType != ltRS485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, false);
    handleMessage(decoder, packet, false, timestamp);
}

void DynamicVMSCIE::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                     DateTimestamp timestamp)
{
    if (linkType != ltIP || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, true, name);
    handleMessage(decoder, packet, true, timestamp);
}

void DynamicVMSCIE::handleMessage(const Rs485Decoder &decoder, const DataPacket *packet, bool ip,
                                  DateTimestamp timestamp)
{
    const int code = decoder.getControlField(true);
    switch (code) {
    case CF_SET:
        m_lastCommand = *packet;
        m_lastCommandTime = timestamp;
        m_lastSetData1 = decoder.getDataByte1();
        m_lastSetData2 = decoder.getDataByte2();
        break;
    case CF_ACKNOWLEDGEMENT:
        handleAcknowledgement(decoder, ip);
        break;
    case CF_STATUS_REPLY:
        handleStatusReply(decoder, ip);
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        m_deviceModification = DeviceModification{};
        decoder.getDeviceModificationReply(m_deviceModification.storesType,
                                           m_deviceModification.softwareModification);
        m_deviceModification.valid = true;
        notify(ip, decoder.getAddress(), CF_DEVICE_MODIFICATION_REPLY);
        break;
    default:
        break;
    }
    m_lastControlCode = code;
}

void DynamicVMSCIE::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    if (!decoder.getAcknowledgement(data1, data2) ||
        !isComplementOf(data1, data2, m_lastSetData1, m_lastSetData2))
        return;
    if (m_lastControlCode == CF_SET) {
        Rs485Decoder command(&m_lastCommand, ip, ip ? m_name : std::string());
        clearSet();
        bool lanterns = false;
        bool amber = false;
        command.getSetCommand(lanterns, amber, m_setBright, m_setFace);
        m_setLanterns = lanterns ? 1 : 0;
        m_setAmber = amber ? 1 : 0;
        m_setPending = 1;
        m_faceResults[faceText(m_setFace)] = RESULT_AWAITED;
        notify(ip, command.getAddress(), CF_SET);
    }
    notify(ip, decoder.getAddress(), CF_ACKNOWLEDGEMENT);
}

void DynamicVMSCIE::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    clearStatus();
    bool failed = false;
    bool flasherSyncFailed = false;
    bool lanternsFailed = false;
    if (m_cieMode == CIE_MODE_DECODE) {
        bool lanternsSet = false;
        decoder.getCieDecodeModeStatus(m_statusFace, m_statusBright, lanternsSet, flasherSyncFailed);
        m_statusLanternsSet = lanternsSet ? 1 : 0;
        failed = flasherSyncFailed || m_statusFace != m_setFace || m_statusBright != m_setBright ||
                 m_statusLanternsSet != m_setLanterns;
    } else if (m_cieMode == CIE_MODE_NMCS1) {
        decoder.getCieNmcs1ModeStatus(m_statusFace, lanternsFailed, flasherSyncFailed);
        m_statusLanternsFailed = lanternsFailed ? 1 : 0;
        failed = flasherSyncFailed || lanternsFailed || m_statusFace != m_setFace;
    }
    // In TRANS mode (and any other) nothing is read and the reported face counts as without failure.
    m_statusFlasherSyncFailed = flasherSyncFailed ? 1 : 0;
    m_setPending = 0;
    m_faceResults[faceText(m_statusFace)] = failed ? RESULT_FAILURE : RESULT_NO_FAILURE;

    const uint8_t address = decoder.getAddress();
    if (flasherSyncFailed) {
        if (ip)
            m_statistics->incrementByName(m_name, VMSStatistics::FlasherSynchFailures);
        else
            m_statistics->increment(address, VMSStatistics::FlasherSynchFailures);
    }
    if (lanternsFailed) {
        if (ip)
            m_statistics->incrementByName(m_name, VMSStatistics::LanternDimBrightFailures);
        else
            m_statistics->increment(address, VMSStatistics::LanternDimBrightFailures);
    }
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicVMSCIE::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    const bool fault = report.isFault();
    m_noFault = fault ? 0 : 1;
    if (report.getFaultType() == FaultReport::UNOBTAINABLE)
        m_faultType1 = fault ? 1 : 0;
    setLinkState(m_noFault != 0, m_noFault != 0);
}

void DynamicVMSCIE::setDeviceModification(uint8_t first, uint8_t second)
{
    Lock lock(m_lock);
    if (m_faultType1) {
        m_deviceModification.valid = false;
        return;
    }
    setLinkState(true, true);
    m_deviceModification.softwareModification = first;
    m_deviceModification.storesType = second;
    m_deviceModification.valid = true;
}

void DynamicVMSCIE::setSetResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultType1)
        setLinkState(true, true);
}

void DynamicVMSCIE::setTestResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultType1)
        setLinkState(true, true);
}

int DynamicVMSCIE::getFaceResult(const std::string &faceText)
{
    Lock lock(m_lock);
    return faceResult(m_faceResults, faceText);
}

uint8_t DynamicVMSCIE::getSetFace() const
{
    Lock lock(m_lock);
    return m_setFace;
}

std::string DynamicVMSCIE::getSetFaceText() const
{
    Lock lock(m_lock);
    return std::to_string(m_setFace);
}

bool DynamicVMSCIE::getSetLanterns() const
{
    Lock lock(m_lock);
    return m_setLanterns != 0;
}

std::string DynamicVMSCIE::getSetLanternsText() const
{
    Lock lock(m_lock);
    return m_setLanterns != 0 ? "ON" : "OFF";
}

bool DynamicVMSCIE::isSetPending() const
{
    Lock lock(m_lock);
    return m_setPending != 0;
}

bool DynamicVMSCIE::isFlasherSyncFailure() const
{
    Lock lock(m_lock);
    return m_statusFlasherSyncFailed != 0;
}

bool DynamicVMSCIE::isLanternFailure() const
{
    Lock lock(m_lock);
    return m_statusLanternsFailed != 0;
}

bool DynamicVMSCIE::isMessageFailure() const
{
    Lock lock(m_lock);
    return m_statusBright != 0;
}

uint8_t DynamicVMSCIE::getStatusFace() const
{
    Lock lock(m_lock);
    return m_statusFace;
}

int DynamicVMSCIE::getCieMode() const
{
    Lock lock(m_lock);
    return m_cieMode;
}

std::string DynamicVMSCIE::getCieModeText() const
{
    Lock lock(m_lock);
    switch (m_cieMode) {
    case CIE_MODE_DECODE:
        return "DECODE";
    case CIE_MODE_NMCS1:
        return "NMCS1";
    case CIE_MODE_TRANS:
        return "TRANS";
    default:
        return "UNKNOWN";
    }
}

void DynamicVMSCIE::setCieMode(int mode)
{
    Lock lock(m_lock);
    m_cieMode = mode;
}

uint8_t DynamicVMSCIE::getStoresTypeCode() const
{
    Lock lock(m_lock);
    return m_deviceModification.storesType;
}

uint8_t DynamicVMSCIE::getSoftwareModification() const
{
    Lock lock(m_lock);
    return m_deviceModification.softwareModification;
}

bool DynamicVMSCIE::isDeviceModificationValid() const
{
    Lock lock(m_lock);
    return m_deviceModification.valid;
}

int DynamicVMSCIE::getDeviceModificationText(std::string &softwareText, std::string &storesText) const
{
    Lock lock(m_lock);
    return deviceModificationText(m_deviceModification.valid, m_deviceModification.softwareModification,
                                  m_deviceModification.storesType, softwareText, storesText);
}
