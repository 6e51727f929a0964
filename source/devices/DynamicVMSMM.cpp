/*
 * Follows a multi-message sign through the acknowledgements of the parts sent to it and through
 * its status replies. Over the serial line each acknowledged incomplete part appends its two bytes
 * to m_multiMessage and may set its face from a stored-message recall; the acknowledged end
 * records lanterns and CRC through completeMessage, which marks the message pending and awaits its
 * face. Over IP the whole message comes in one acknowledged command. handleStatusReply compares
 * the reported CRC with the message's, clears pending and settles that face.
 */
#include "devices/DynamicVMSMM.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/base/Utilities.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "statistics/VMSStatistics.h"

namespace {

// A multi-message that begins with this byte recalls a stored message: the next byte's low six bits
// are its number, which is the face.
constexpr uint8_t storedMessageRecall = 0xF0;
// The mask keeps the low six bits: a second byte of 0x45 recalls face 5, so faces up to 63 can be
// named.
constexpr uint8_t storedMessageNumber = 0x3F;

} // namespace

void DynamicVMSMM::MultiMessage::clear()
{
    m_text.clear();
    m_data.clear();
    m_face = 0;
    m_lanterns = 0;
    m_complete = false;
}

DynamicVMSMM::DynamicVMSMM(SignHost *transponder, uint8_t address) : DynamicVMS(transponder, address)
{
    // MultiMessage starts with CRC 0; giving it the same start as m_statusCrc keeps isCrcFailure
    // false before any message or status.
    m_multiMessage.m_crc = initialCrc;
}

DynamicVMSMM::DynamicVMSMM(SignHost *transponder, const std::string &name, bool connected)
    : DynamicVMS(transponder, name, connected)
{
    m_multiMessage.m_crc = initialCrc;
}

DynamicVMSMM::~DynamicVMSMM() = default;

void DynamicVMSMM::reset()
{
    Lock lock(m_lock);
    m_pending = 0;
    m_multiMessage.clear();
    // clear keeps the CRC, so it is put back to the start value here.
    m_multiMessage.m_crc = initialCrc;
    m_lanternFailure = 0;
    m_lampLedFailure = 0;
    m_messageFailure = 0;
    m_powerFailure = 0;
    m_statusCrc = initialCrc;
    // Every entry, including texts beyond the sixteen faces, loses its result; resetVmsState then
    // sets faces 0 to 15 again.
    for (auto &entry : m_faceResults)
        entry.second = RESULT_NOT_AVAILABLE;
    resetVmsState();
}

bool DynamicVMSMM::keepsCommand(int code) const
{
    return code == CF_MULTI_MESSAGE_INCOMPLETE || code == CF_MULTI_MESSAGE_COMPLETE;
}

void DynamicVMSMM::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    if (ip) {
        handleIpAcknowledgement(decoder);
        return;
    }
    // An acknowledgement that does not match the last command changes nothing and is not notified.
    if (!acknowledgesLastCommand(decoder))
        return;
    const uint8_t address = decoder.getAddress();
    const Rs485Decoder part = decodeLastCommand(false);
    if (m_lastControlCode == CF_MULTI_MESSAGE_INCOMPLETE) {
        uint8_t first = 0;
        uint8_t second = 0;
        if (part.getMultiMessagePart(first, second)) {
            // The first part after a completed message begins a new one.
            if (m_multiMessage.m_complete)
                m_multiMessage.clear();
            m_multiMessage.m_text += static_cast<char>(first);
            m_multiMessage.m_text += static_cast<char>(second);
            m_multiMessage.m_complete = false;
            // Any part whose first byte is the recall byte sets the face; parts without it leave
            // the face as it was.
            if (first == storedMessageRecall)
                m_multiMessage.m_face = second & storedMessageNumber;
            m_pending = 1;
            notify(false, address, CF_MULTI_MESSAGE_INCOMPLETE);
        }
    } else if (m_lastControlCode == CF_MULTI_MESSAGE_COMPLETE) {
        bool lanterns = false;
        uint16_t crc = 0;
        if (part.getMultiMessageEnd(lanterns, crc))
            completeMessage(lanterns, crc, false, address);
    }
    // Sent for each matching acknowledgement, even when the kept command could not be decoded as a
    // part.
    notify(false, address, CF_ACKNOWLEDGEMENT);
}

// Only an acknowledged complete message is taken; the text is restarted after a completed one, but
// face and lanterns are not cleared, so a message without a recall keeps the previous face.
void DynamicVMSMM::handleIpAcknowledgement(const Rs485Decoder &decoder)
{
    if (m_lastControlCode == CF_MULTI_MESSAGE_COMPLETE) {
        std::string data;
        bool lanterns = false;
        uint16_t crc = 0;
        const Rs485Decoder part = decodeLastCommand(true);
        if (acknowledgesLastPayload(decoder) && part.getIpMultiMessage(data, lanterns, crc)) {
            // A message that follows a completed one starts the text afresh rather than growing it.
            if (m_multiMessage.m_complete)
                m_multiMessage.m_text.clear();
            m_multiMessage.m_data = data;
            m_multiMessage.m_text += data;
            // The size check keeps data[1] in range for a message of fewer than two bytes.
            if (data.size() >= 2 && static_cast<uint8_t>(data[0]) == storedMessageRecall)
                m_multiMessage.m_face = static_cast<uint8_t>(data[1]) & storedMessageNumber;
            completeMessage(lanterns, crc, true, 0);
        }
    }
    notify(true, 0, CF_ACKNOWLEDGEMENT);
}

void DynamicVMSMM::completeMessage(bool lanterns, uint16_t crc, bool ip, uint8_t address)
{
    m_multiMessage.m_lanterns = lanterns ? 1 : 0;
    // Both CRCs are kept as int16_t, so the comparisons with the status CRC use the same signed
    // value for the same 16 bits.
    m_multiMessage.m_crc = static_cast<int16_t>(crc);
    m_multiMessage.m_complete = true;
    m_pending = 1;
    awaitFace(m_multiMessage.m_face);
    notify(ip, address, CF_MULTI_MESSAGE_COMPLETE);
}

void DynamicVMSMM::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    bool lantern = false;
    bool lampLed = false;
    bool message = false;
    bool power = false;
    // If the decoder leaves crc as passed in, the stored status CRC stays unchanged.
    uint16_t crc = static_cast<uint16_t>(m_statusCrc);
    decoder.getVmsMultiMessageStatusReply(lantern, lampLed, message, power, crc);
    m_lanternFailure = lantern ? 1 : 0;
    m_lampLedFailure = lampLed ? 1 : 0;
    m_messageFailure = message ? 1 : 0;
    m_powerFailure = power ? 1 : 0;
    m_statusCrc = static_cast<int16_t>(crc);
    const bool crcDiffers = m_statusCrc != m_multiMessage.m_crc;
    // Any fault flag or a status CRC differing from the message's fails the message's face.
    const bool failed = lantern || lampLed || message || power || crcDiffers;
    m_pending = 0;
    setFaceResult(m_multiMessage.m_face, failed);

    const uint8_t address = decoder.getAddress();
    const CountedFailure failures[] = {
        {lantern, VMSStatistics::LanternDimBrightFailures},
        {lampLed, VMSStatistics::LampLedFailures},
        {message, VMSStatistics::MessageFaceFailures},
        {power, VMSStatistics::PowerFailures},
        {crcDiffers, VMSStatistics::ErrorinCRC},
    };
    countFailures<VMSStatistics>(ip, address, failures);
    notify(ip, address, CF_STATUS_REPLY);
}

bool DynamicVMSMM::isCrcFailure() const
{
    Lock lock(m_lock);
    // While a message is pending the status still holds the earlier CRC, so a difference only
    // counts once a status reply has cleared pending.
    return m_pending == 0 && m_statusCrc != m_multiMessage.m_crc;
}

std::string DynamicVMSMM::getStatusCrcText() const
{
    return toHex4(static_cast<uint16_t>(readLocked(m_statusCrc)));
}

std::string DynamicVMSMM::getMultiMessageCrcText() const
{
    return toHex4(static_cast<uint16_t>(readLocked(m_multiMessage.m_crc)));
}

std::string DynamicVMSMM::getMultiMessageLanternsText() const
{
    return getMultiMessageLanterns() ? "ON" : "OFF";
}
