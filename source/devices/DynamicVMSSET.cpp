#include "devices/DynamicVMSSET.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSSET::DynamicVMSSET(SignHost *transponder, uint8_t address) : DynamicVMS(transponder, address) {}

DynamicVMSSET::DynamicVMSSET(SignHost *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected)
{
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

void DynamicVMSSET::handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                                  DateTimestamp timestamp)
{
    switch (code) {
    case CF_SET:
        keepCommand(decoder, packet, timestamp);
        break;
    case CF_ACKNOWLEDGEMENT:
        processAcknowledgement(decoder, ip);
        break;
    case CF_STATUS_REPLY:
        processStatusReply(decoder, ip);
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        handleDeviceModificationReply(decoder, ip);
        break;
    default:
        break;
    }
}

void DynamicVMSSET::processAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    if (!acknowledgesLastCommand(decoder))
        return;
    if (m_lastControlCode == CF_SET)
        processSetCommand(ip);
    notify(ip, decoder.getAddress(), CF_ACKNOWLEDGEMENT);
}

void DynamicVMSSET::processSetCommand(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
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
    for (const auto &[reported, counter] : counted)
        if (reported)
            count(VMSStatistics::getInstance(), ip, address, counter);
    notify(ip, address, CF_STATUS_REPLY);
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
