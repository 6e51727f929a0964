#include "devices/DynamicVMSMM.h"

#include "comms/Rs485Decoder.h"
#include "configuration/FaultReport.h"
#include "core/Lock.h"
#include "core/Utilities.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

namespace {

// A multi-message that begins with this byte recalls a stored message: the next byte's low six bits
// are its number, which is the face.
constexpr uint8_t STORED_MESSAGE_RECALL = 0xF0;
constexpr uint8_t STORED_MESSAGE_NUMBER = 0x3F;

} // namespace

void DynamicVMSMM::MultiMessage::clear()
{
    m_text.clear();
    m_data.clear();
    m_face = 0;
    m_lanterns = 0;
    m_complete = false;
}

DynamicVMSMM::DynamicVMSMM(Transponder *transponder, uint8_t address)
    : DynamicVMS(transponder, address), m_statistics(VMSStatistics::getInstance())
{
    initialise();
}

DynamicVMSMM::DynamicVMSMM(Transponder *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected), m_statistics(VMSStatistics::getInstance())
{
    initialise();
}

DynamicVMSMM::~DynamicVMSMM() = default;

void DynamicVMSMM::initialise()
{
    m_multiMessage.m_crc = INITIAL_CRC;
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

void DynamicVMSMM::reset()
{
    Lock lock(m_lock);
    m_pending = 0;
    m_multiMessage.clear();
    m_multiMessage.m_crc = INITIAL_CRC;
    m_lanternFailure = 0;
    m_lampLedFailure = 0;
    m_messageFailure = 0;
    m_powerFailure = 0;
    m_statusCrc = INITIAL_CRC;
    m_deviceModification = DeviceModification{};
    for (auto &entry : m_faceResults)
        entry.second = RESULT_NOT_AVAILABLE;
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
    m_lastPartByte1 = 0;
    m_lastPartByte2 = 0;
}

void DynamicVMSMM::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    if (linkType != ltRS485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, false);
    const int code = decoder.getControlField(true);
    switch (code) {
    case CF_ACKNOWLEDGEMENT:
        handleAcknowledgement(decoder);
        break;
    case CF_STATUS_REPLY:
        handleStatusReply(decoder, false);
        break;
    case CF_MULTI_MESSAGE_INCOMPLETE:
    case CF_MULTI_MESSAGE_COMPLETE:
        m_lastPart = *packet;
        m_lastPartTime = timestamp;
        m_lastPartByte1 = decoder.getDataByte1();
        m_lastPartByte2 = decoder.getDataByte2();
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        handleDeviceModificationReply(decoder, false);
        break;
    default:
        break;
    }
    m_lastCode = static_cast<uint32_t>(code);
}

void DynamicVMSMM::handleAcknowledgement(const Rs485Decoder &decoder)
{
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    if (!decoder.getAcknowledgement(data1, data2) ||
        !isComplementOf(data1, data2, m_lastPartByte1, m_lastPartByte2))
        return;
    const uint8_t address = decoder.getAddress();
    Rs485Decoder part(&m_lastPart, false);
    if (m_lastCode == CF_MULTI_MESSAGE_INCOMPLETE) {
        uint8_t first = 0;
        uint8_t second = 0;
        if (part.getMultiMessagePart(first, second)) {
            // The first part after a completed message begins a new one.
            if (m_multiMessage.m_complete)
                m_multiMessage.clear();
            m_multiMessage.m_text += static_cast<char>(first);
            m_multiMessage.m_text += static_cast<char>(second);
            m_multiMessage.m_complete = false;
            if (first == STORED_MESSAGE_RECALL)
                m_multiMessage.m_face = second & STORED_MESSAGE_NUMBER;
            m_pending = 1;
            notify(false, address, CF_MULTI_MESSAGE_INCOMPLETE);
        }
    } else if (m_lastCode == CF_MULTI_MESSAGE_COMPLETE) {
        bool lanterns = false;
        uint16_t crc = 0;
        if (part.getMultiMessageEnd(lanterns, crc)) {
            m_multiMessage.m_lanterns = lanterns ? 1 : 0;
            m_multiMessage.m_crc = static_cast<int16_t>(crc);
            m_multiMessage.m_complete = true;
            m_pending = 1;
            m_faceResults[faceText(m_multiMessage.m_face)] = RESULT_AWAITED;
            notify(false, address, CF_MULTI_MESSAGE_COMPLETE);
        }
    }
    notify(false, address, CF_ACKNOWLEDGEMENT);
}

void DynamicVMSMM::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                    DateTimestamp timestamp)
{
    if (linkType != ltIP || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, true, name);
    const int code = decoder.getControlField(true);
    switch (code) {
    case CF_ACKNOWLEDGEMENT:
        handleIpAcknowledgement(decoder);
        break;
    case CF_STATUS_REPLY:
        handleStatusReply(decoder, true);
        break;
    case CF_MULTI_MESSAGE_COMPLETE:
        m_lastPart = *packet;
        m_lastPartTime = timestamp;
        m_lastIpData = decoder.getPayload();
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        handleDeviceModificationReply(decoder, true);
        break;
    default:
        break;
    }
    m_lastCode = static_cast<uint32_t>(code);
}

void DynamicVMSMM::handleIpAcknowledgement(const Rs485Decoder &decoder)
{
    if (m_lastCode == CF_MULTI_MESSAGE_COMPLETE) {
        DataPacket payload;
        decoder.getIpAcknowledgement(payload);
        const std::string bytes(reinterpret_cast<const char *>(payload.getData()), payload.getLength());
        std::string data;
        bool lanterns = false;
        uint16_t crc = 0;
        Rs485Decoder part(&m_lastPart, true, m_name);
        if (isComplementOf(bytes, m_lastIpData) && part.getIpMultiMessage(data, lanterns, crc)) {
            // A message that follows a completed one starts the text afresh rather than growing it.
            if (m_multiMessage.m_complete)
                m_multiMessage.m_text.clear();
            m_multiMessage.m_data = data;
            m_multiMessage.m_lanterns = lanterns ? 1 : 0;
            m_multiMessage.m_crc = static_cast<int16_t>(crc);
            m_multiMessage.m_text += data;
            m_multiMessage.m_complete = true;
            m_pending = 1;
            if (data.size() >= 2 && static_cast<uint8_t>(data[0]) == STORED_MESSAGE_RECALL)
                m_multiMessage.m_face = static_cast<uint8_t>(data[1]) & STORED_MESSAGE_NUMBER;
            m_faceResults[faceText(m_multiMessage.m_face)] = RESULT_AWAITED;
            notify(true, 0, CF_MULTI_MESSAGE_COMPLETE);
        }
    }
    notify(true, 0, CF_ACKNOWLEDGEMENT);
}

void DynamicVMSMM::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    bool lantern = false;
    bool lampLed = false;
    bool message = false;
    bool power = false;
    uint16_t crc = static_cast<uint16_t>(m_statusCrc);
    decoder.getVmsMultiMessageStatusReply(lantern, lampLed, message, power, crc);
    m_lanternFailure = lantern ? 1 : 0;
    m_lampLedFailure = lampLed ? 1 : 0;
    m_messageFailure = message ? 1 : 0;
    m_powerFailure = power ? 1 : 0;
    m_statusCrc = static_cast<int16_t>(crc);
    const bool crcDiffers = m_statusCrc != m_multiMessage.m_crc;
    const bool failed = lantern || lampLed || message || power || crcDiffers;
    m_pending = 0;
    m_faceResults[faceText(m_multiMessage.m_face)] = failed ? RESULT_FAILURE : RESULT_NO_FAILURE;

    const uint8_t address = decoder.getAddress();
    if (lantern)
        count(ip, address, VMSStatistics::LanternDimBrightFailures);
    if (lampLed)
        count(ip, address, VMSStatistics::LampLedFailures);
    if (message)
        count(ip, address, VMSStatistics::MessageFaceFailures);
    if (power)
        count(ip, address, VMSStatistics::PowerFailures);
    if (crcDiffers)
        count(ip, address, VMSStatistics::ErrorinCRC);
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicVMSMM::handleDeviceModificationReply(const Rs485Decoder &decoder, bool ip)
{
    decoder.getDeviceModificationReply(m_deviceModification.storesType,
                                       m_deviceModification.softwareModification);
    m_deviceModification.valid = true;
    notify(ip, decoder.getAddress(), CF_DEVICE_MODIFICATION_REPLY);
}

void DynamicVMSMM::count(bool ip, uint8_t address, int counter)
{
    if (ip)
        m_statistics->incrementByName(m_name, counter);
    else
        m_statistics->increment(address, counter);
}

void DynamicVMSMM::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    m_allClear = report.isFault() ? 0 : 1;
    if (report.getFaultType() == FaultReport::UNOBTAINABLE)
        m_faultType1Set = report.isFault() ? 1 : 0;
    setLinkState(m_allClear != 0, m_allClear != 0);
}

void DynamicVMSMM::setDeviceModification(uint8_t first, uint8_t second)
{
    Lock lock(m_lock);
    if (m_faultType1Set) {
        m_deviceModification.valid = false;
        return;
    }
    setLinkState(true, true);
    m_deviceModification.softwareModification = first;
    m_deviceModification.storesType = second;
    m_deviceModification.valid = true;
}

void DynamicVMSMM::setSetResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultType1Set)
        setLinkState(true, true);
}

void DynamicVMSMM::setTestResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    if (!m_faultType1Set)
        setLinkState(true, true);
}

int DynamicVMSMM::getFaceResult(const std::string &faceText)
{
    Lock lock(m_lock);
    return faceResult(m_faceResults, faceText);
}

bool DynamicVMSMM::isLanternFailure() const
{
    Lock lock(m_lock);
    return m_lanternFailure != 0;
}

bool DynamicVMSMM::isLampLedFailure() const
{
    Lock lock(m_lock);
    return m_lampLedFailure != 0;
}

bool DynamicVMSMM::isMessageFailure() const
{
    Lock lock(m_lock);
    return m_messageFailure != 0;
}

bool DynamicVMSMM::isPowerFailure() const
{
    Lock lock(m_lock);
    return m_powerFailure != 0;
}

bool DynamicVMSMM::isCrcFailure() const
{
    Lock lock(m_lock);
    return m_pending == 0 && m_statusCrc != m_multiMessage.m_crc;
}

std::string DynamicVMSMM::getStatusCrcText() const
{
    Lock lock(m_lock);
    return toHex4(static_cast<uint16_t>(m_statusCrc));
}

bool DynamicVMSMM::isMultiMessageComplete() const
{
    Lock lock(m_lock);
    return m_multiMessage.m_complete;
}

std::string DynamicVMSMM::getMultiMessageCrcText() const
{
    Lock lock(m_lock);
    return toHex4(static_cast<uint16_t>(m_multiMessage.m_crc));
}

bool DynamicVMSMM::getMultiMessageLanterns() const
{
    Lock lock(m_lock);
    return m_multiMessage.m_lanterns != 0;
}

std::string DynamicVMSMM::getMultiMessageLanternsText() const
{
    Lock lock(m_lock);
    return m_multiMessage.m_lanterns != 0 ? "ON" : "OFF";
}

uint8_t DynamicVMSMM::getMultiMessageFace() const
{
    Lock lock(m_lock);
    return m_multiMessage.m_face;
}

bool DynamicVMSMM::isSetPending() const
{
    Lock lock(m_lock);
    return m_pending != 0;
}

uint8_t DynamicVMSMM::getStoresTypeCode() const
{
    Lock lock(m_lock);
    return m_deviceModification.storesType;
}

uint8_t DynamicVMSMM::getSoftwareModification() const
{
    Lock lock(m_lock);
    return m_deviceModification.softwareModification;
}

bool DynamicVMSMM::isDeviceModificationValid() const
{
    Lock lock(m_lock);
    return m_deviceModification.valid;
}

int DynamicVMSMM::getDeviceModificationText(std::string &softwareText, std::string &storesText) const
{
    Lock lock(m_lock);
    return deviceModificationText(m_deviceModification.valid, m_deviceModification.softwareModification,
                                  m_deviceModification.storesType, softwareText, storesText);
}
