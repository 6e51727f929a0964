#include "devices/DynamicVMSSET.h"

#include "comms/Rs485Decoder.h"
#include "configuration/FaultReport.h"
#include "core/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSSET::DynamicVMSSET(Transponder *transponder, uint8_t address)
    : DynamicVMS(transponder, address), m_statistics(VMSStatistics::getInstance())
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

DynamicVMSSET::DynamicVMSSET(Transponder *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected), m_statistics(VMSStatistics::getInstance())
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

DynamicVMSSET::~DynamicVMSSET() = default;

void DynamicVMSSET::reset()
{
    Lock lock(m_lock);
    m_statusExpired = false;
    m_setCommand = VmsSetCommand{};
    m_status = VmsSetStatus{};
    m_deviceModification = DeviceModification{};
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
    m_lastData1 = 0;
    m_lastData2 = 0;
}

void DynamicVMSSET::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    if (linkType != ltRS485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, false);
    handleMessage(decoder, packet, false, timestamp);
}

void DynamicVMSSET::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                     DateTimestamp timestamp)
{
    if (linkType != ltIP || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, true, name);
    handleMessage(decoder, packet, true, timestamp);
}

void DynamicVMSSET::handleMessage(const Rs485Decoder &decoder, const DataPacket *packet, bool ip,
                                  DateTimestamp timestamp)
{
    const int code = decoder.getControlField(true);
    switch (code) {
    case CF_SET:
        m_lastCommand = *packet;
        m_lastCommandTime = timestamp;
        m_lastData1 = decoder.getDataByte1();
        m_lastData2 = decoder.getDataByte2();
        break;
    case CF_ACKNOWLEDGEMENT:
        processAcknowledgement(decoder, ip);
        break;
    case CF_STATUS_REPLY:
        processStatusReply(decoder, ip);
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        processDeviceModificationReply(decoder, ip);
        break;
    default:
        break;
    }
    m_lastControlCode = code;
}

void DynamicVMSSET::processAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    if (!decoder.getAcknowledgement(data1, data2) || !isComplementOf(data1, data2, m_lastData1, m_lastData2))
        return;
    if (m_lastControlCode == CF_SET)
        processSetCommand(ip);
    notify(ip, decoder.getAddress(), CF_ACKNOWLEDGEMENT);
}

void DynamicVMSSET::processSetCommand(bool ip)
{
    Rs485Decoder command(&m_lastCommand, ip, ip ? m_name : std::string());
    m_setCommand = VmsSetCommand{};
    // The decoder's verdict on bits 7 and 6 both set does not matter to this kind.
    command.getSetCommand(m_setCommand.lanterns, m_setCommand.bit6, m_setCommand.bright, m_setCommand.face);
    m_statusExpired = true;
    m_faceResults[faceText(m_setCommand.face)] = RESULT_AWAITED;
    notify(ip, command.getAddress(), CF_SET);
}

void DynamicVMSSET::processStatusReply(const Rs485Decoder &decoder, bool ip)
{
    m_status = VmsSetStatus{};
    VmsSetStatus &s = m_status;
    decoder.getVmsSetStatusReply(s.face, s.flasherSyncFailure, s.lanternFailure, s.messageFailure,
                                 s.lightingFailure, s.dataFailure, s.heaterFailure, s.dimmerFault,
                                 s.maintenanceMode, s.lanterns);
    bool notAsSet = s.flasherSyncFailure || s.lanternFailure || s.messageFailure || s.lightingFailure ||
                    s.dataFailure || s.heaterFailure || s.face != m_setCommand.face ||
                    s.lanterns != m_setCommand.lanterns;
    // Over IP a dimmer fault also marks the face as not as set; on the serial line it does not.
    if (ip && s.dimmerFault)
        notAsSet = true;
    m_statusExpired = false;
    // The result always goes to the face that was set, whatever face the sign reports.
    m_faceResults[faceText(m_setCommand.face)] = notAsSet ? RESULT_FAILURE : RESULT_NO_FAILURE;

    const uint8_t address = decoder.getAddress();
    const std::pair<bool, int> counted[] = {
        {s.flasherSyncFailure, VMSStatistics::FlasherSynchFailures},
        {s.lanternFailure, VMSStatistics::LanternDimBrightFailures},
        {s.messageFailure, VMSStatistics::MessageFaceFailures},
        {s.lightingFailure, VMSStatistics::LightingFailures},
        {s.dataFailure, VMSStatistics::DataStatusFailures},
        {s.heaterFailure, VMSStatistics::HeaterFanFailures},
        {s.dimmerFault, VMSStatistics::DimmerFailures},
        {s.maintenanceMode, VMSStatistics::MaintenanceModeFailures},
    };
    for (const auto &[reported, counter] : counted) {
        if (!reported)
            continue;
        if (ip)
            m_statistics->incrementByName(m_name, counter);
        else
            m_statistics->increment(address, counter);
    }
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicVMSSET::processDeviceModificationReply(const Rs485Decoder &decoder, bool ip)
{
    m_deviceModification = DeviceModification{};
    decoder.getDeviceModificationReply(m_deviceModification.storesType,
                                       m_deviceModification.softwareModification);
    m_deviceModification.valid = true;
    notify(ip, decoder.getAddress(), CF_DEVICE_MODIFICATION_REPLY);
}

void DynamicVMSSET::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    const bool fault = report.isFault();
    m_faultState.connected = !fault;
    if (report.getFaultType() == FaultReport::UNOBTAINABLE)
        m_faultState.unobtainable = fault;
    setLinkState(m_faultState.connected, m_faultState.connected);
}

void DynamicVMSSET::setDeviceModification(uint8_t first, uint8_t second)
{
    Lock lock(m_lock);
    if (m_faultState.unobtainable) {
        m_deviceModification.valid = false;
        return;
    }
    setLinkState(true, true);
    m_deviceModification.softwareModification = first;
    m_deviceModification.storesType = second;
    m_deviceModification.valid = true;
}

void DynamicVMSSET::setSetResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultState.unobtainable)
        setLinkState(true, true);
}

void DynamicVMSSET::setTestResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultState.unobtainable)
        setLinkState(true, true);
}

int DynamicVMSSET::getFaceResult(const std::string &faceText)
{
    Lock lock(m_lock);
    return faceResult(m_faceResults, faceText);
}

uint8_t DynamicVMSSET::getSetFace() const
{
    Lock lock(m_lock);
    return m_setCommand.face;
}

std::string DynamicVMSSET::getSetFaceText() const
{
    Lock lock(m_lock);
    return std::to_string(m_setCommand.face);
}

bool DynamicVMSSET::getSetLanterns() const
{
    Lock lock(m_lock);
    return m_setCommand.lanterns;
}

std::string DynamicVMSSET::getSetLanternsText() const
{
    Lock lock(m_lock);
    return m_setCommand.lanterns ? "ON" : "OFF";
}

uint8_t DynamicVMSSET::getStatusFace() const
{
    Lock lock(m_lock);
    return m_status.face;
}

bool DynamicVMSSET::getStatusLanterns() const
{
    Lock lock(m_lock);
    return m_status.lanterns;
}

bool DynamicVMSSET::isFlasherSyncFailure() const
{
    Lock lock(m_lock);
    return m_status.flasherSyncFailure;
}

bool DynamicVMSSET::isLanternFailure() const
{
    Lock lock(m_lock);
    return m_status.lanternFailure;
}

bool DynamicVMSSET::isMessageFailure() const
{
    Lock lock(m_lock);
    return m_status.messageFailure;
}

bool DynamicVMSSET::isLightingFailure() const
{
    Lock lock(m_lock);
    return m_status.lightingFailure;
}

bool DynamicVMSSET::isDataFailure() const
{
    Lock lock(m_lock);
    return m_status.dataFailure;
}

bool DynamicVMSSET::isHeaterFailure() const
{
    Lock lock(m_lock);
    return m_status.heaterFailure;
}

bool DynamicVMSSET::isDimmerFault() const
{
    Lock lock(m_lock);
    return m_status.dimmerFault;
}

bool DynamicVMSSET::isMaintenanceMode() const
{
    Lock lock(m_lock);
    return m_status.maintenanceMode;
}

bool DynamicVMSSET::isStatusExpired() const
{
    Lock lock(m_lock);
    return m_statusExpired;
}

uint8_t DynamicVMSSET::getStoresTypeCode() const
{
    Lock lock(m_lock);
    return m_deviceModification.storesType;
}

uint8_t DynamicVMSSET::getSoftwareModification() const
{
    Lock lock(m_lock);
    return m_deviceModification.softwareModification;
}

bool DynamicVMSSET::isDeviceModificationValid() const
{
    Lock lock(m_lock);
    return m_deviceModification.valid;
}

int DynamicVMSSET::getDeviceModificationText(std::string &softwareText, std::string &storesText) const
{
    Lock lock(m_lock);
    return deviceModificationText(m_deviceModification.valid, m_deviceModification.softwareModification,
                                  m_deviceModification.storesType, softwareText, storesText);
}
