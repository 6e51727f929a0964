#include "devices/DynamicVMSCIE.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

DynamicVMSCIE::DynamicVMSCIE(SignHost *transponder, uint8_t address) : DynamicVMS(transponder, address) {}

DynamicVMSCIE::DynamicVMSCIE(SignHost *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected)
{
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
    m_lastData1 = 0;
    m_lastData2 = 0;
}

void DynamicVMSCIE::handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                                  DateTimestamp timestamp)
{
    switch (code) {
    case CF_SET:
        keepCommand(decoder, packet, timestamp);
        break;
    case CF_ACKNOWLEDGEMENT:
        handleAcknowledgement(decoder, ip);
        break;
    case CF_STATUS_REPLY:
        handleStatusReply(decoder, ip);
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        handleDeviceModificationReply(decoder, ip);
        break;
    default:
        break;
    }
}

void DynamicVMSCIE::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    if (!acknowledgesLastCommand(decoder))
        return;
    if (m_lastControlCode == CF_SET) {
        const Rs485Decoder command = decodeLastCommand(ip);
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
    if (flasherSyncFailed)
        count(VMSStatistics::getInstance(), ip, address, VMSStatistics::FlasherSynchFailures);
    if (lanternsFailed)
        count(VMSStatistics::getInstance(), ip, address, VMSStatistics::LanternDimBrightFailures);
    notify(ip, address, CF_STATUS_REPLY);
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
