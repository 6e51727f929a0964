#include "comms/codec/Rs485Encoder.h"

Rs485Encoder::Rs485Encoder(DataPacket *output) : Nmcs2Encoder(output) {}

Rs485Encoder::~Rs485Encoder() = default;

void Rs485Encoder::writeFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    if (!m_packet)
        return;
    m_packet->clear();
    for (uint8_t byte : {b0, b1, b2, b3, b4})
        m_packet->pushBack(byte);
}

void Rs485Encoder::writeBytes(const uint8_t *bytes, int count)
{
    if (!m_packet)
        return;
    m_packet->clear();
    // Byte by byte, so that a message longer than the packet is cut rather than dropped.
    for (int i = 0; bytes && i < count && m_packet->pushBack(bytes[i]); ++i) {
    }
}

void Rs485Encoder::writeIpMessage(uint8_t b0, uint8_t b1, uint8_t b2)
{
    if (!m_packet)
        return;
    m_packet->clear();
    for (uint8_t byte : {b0, b1, b2})
        m_packet->pushBack(byte);
}

void Rs485Encoder::writeCodeAndBytes(uint8_t code, const uint8_t *bytes, int count)
{
    if (!m_packet)
        return;
    m_packet->clear();
    m_packet->pushBack(code);
    for (int i = 0; bytes && i < count && m_packet->pushBack(bytes[i]); ++i) {
    }
}
