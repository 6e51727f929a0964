#include "comms/codec/Rs485Decoder.h"

Rs485Decoder::Rs485Decoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress)
    : Nmcs2Decoder(packet, ipMode, sourceAddress)
{
}

Rs485Decoder::~Rs485Decoder() = default;

uint8_t Rs485Decoder::getAddress() const
{
    return m_ipMode ? 0 : m_packet->at(0);
}

ControlField Rs485Decoder::getControlField(bool check) const
{
    if (check && !isValid())
        return CF_ILLEGAL;
    return toControlField(getControlByte());
}

uint8_t Rs485Decoder::getControlByte() const
{
    return m_packet->at(m_ipMode ? 0 : 1);
}

uint8_t Rs485Decoder::getDataByte1() const
{
    return m_packet->at(m_ipMode ? 1 : 2);
}

uint8_t Rs485Decoder::getDataByte2() const
{
    return m_packet->at(m_ipMode ? 2 : 3);
}

std::string Rs485Decoder::getPayload() const
{
    const int length = m_packet->getLength();
    if (!m_ipMode || length <= 1)
        return std::string();
    return std::string(reinterpret_cast<const char *>(m_packet->getData()) + 1,
                       static_cast<size_t>(length - 1));
}

uint8_t Rs485Decoder::getChecksum() const
{
    return m_ipMode ? 0 : m_packet->at(4);
}

bool Rs485Decoder::isValid() const
{
    return m_ipMode ? hasValidLength() : hasValidLength() && isChecksumValid();
}

bool Rs485Decoder::hasValidLength() const
{
    const int length = m_packet->getLength();
    return m_ipMode ? length >= minimumIpLength : length == serialFrameLength;
}

bool Rs485Decoder::isRequest() const
{
    switch (getControlField(true)) {
    case CF_SET:
    case CF_STATUS_REQUEST:
    case CF_TEST:
    case CF_REQUEST_TEST_RESULT:
    case CF_MULTI_MESSAGE_INCOMPLETE:
    case CF_MULTI_MESSAGE_COMPLETE:
    case CF_DEVICE_MODIFICATION_REQUEST:
        return true;
    default:
        return false;
    }
}

bool Rs485Decoder::isReply() const
{
    switch (getControlField(true)) {
    case CF_ACKNOWLEDGEMENT:
    case CF_STATUS_REPLY:
    case CF_TEST_RESULT:
    case CF_DEVICE_MODIFICATION_REPLY:
        return true;
    default:
        return false;
    }
}

bool Rs485Decoder::isBroadcast() const
{
    const ControlField field = getControlField(true);
    return field == CF_FLASHER_SYNCHRONISATION || field == CF_LUMINANCE;
}

namespace {

uint8_t complement(uint8_t byte)
{
    return static_cast<uint8_t>(~byte);
}

// An acknowledgement whose data bytes complement the request's.
bool isComplementedAcknowledgement(const Rs485Decoder &request, const Rs485Decoder &reply)
{
    return reply.getControlField(true) == CF_ACKNOWLEDGEMENT &&
           reply.getDataByte1() == complement(request.getDataByte1()) &&
           reply.getDataByte2() == complement(request.getDataByte2());
}

} // namespace

bool Rs485Decoder::isReplyTo(const DataPacket &request, const DataPacket &reply, bool ipMode)
{
    const Rs485Decoder requestDecoder(&request, ipMode);
    const Rs485Decoder replyDecoder(&reply, ipMode);
    const ControlField requestField = requestDecoder.getControlField(true);
    const ControlField replyField = replyDecoder.getControlField(true);

    // The all-results Test Result of an intelligent indicator is as long as its results are many.
    const bool allResultsReply = ipMode && requestField == CF_REQUEST_TEST_RESULT &&
                                 requestDecoder.getDataByte1() == 0xFF &&
                                 requestDecoder.getDataByte2() == 0xFF && replyField == CF_TEST_RESULT;
    if (request.getLength() != reply.getLength() && !allResultsReply)
        return false;
    if (!ipMode && request.at(0) != reply.at(0))
        return false;

    switch (requestField) {
    case CF_SET:
    case CF_TEST:
        return isComplementedAcknowledgement(requestDecoder, replyDecoder);
    case CF_STATUS_REQUEST:
        return replyField == CF_STATUS_REPLY;
    case CF_REQUEST_TEST_RESULT:
        return replyField == CF_TEST_RESULT;
    case CF_MULTI_MESSAGE_INCOMPLETE:
        // Over IP a multi-message always goes whole in one Multi-Message (Complete).
        return !ipMode && isComplementedAcknowledgement(requestDecoder, replyDecoder);
    case CF_MULTI_MESSAGE_COMPLETE:
        if (!ipMode)
            return isComplementedAcknowledgement(requestDecoder, replyDecoder);
        if (replyField != CF_ACKNOWLEDGEMENT)
            return false;
        for (int i = 1; i < request.getLength(); ++i)
            if (reply.at(i) != complement(request.at(i)))
                return false;
        return true;
    case CF_DEVICE_MODIFICATION_REQUEST:
        return replyField == CF_DEVICE_MODIFICATION_REPLY;
    default:
        return false;
    }
}
