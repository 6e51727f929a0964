/*
 * Keeps the packet, mode and source address, putting an empty packet in place of a null one. It
 * renders the packet as hexadecimal text separated by blanks.
 */
#include "comms/codec/MessageDecoder.h"

namespace {
// Stands in for a missing packet so that no accessor ever follows a null pointer.
const DataPacket emptyPacket;
} // namespace

MessageDecoder::MessageDecoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress)
    : m_packet(packet ? packet : &emptyPacket), m_ipMode(ipMode), m_sourceAddress(sourceAddress)
{
}

MessageDecoder::~MessageDecoder() = default;

std::string MessageDecoder::getHexText() const
{
    static const char digits[] = "0123456789ABCDEF";
    const int length = m_packet->getLength();
    std::string text;
    if (length <= 0)
        return text;
    text.reserve(static_cast<size_t>(length) * 3);
    // Each byte gives its high then low nibble digit. For example, bytes 0x01, 0x2A, 0xFF give "01
    // 2A FF", 3n-1 characters for n bytes.
    for (int i = 0; i < length; ++i) {
        if (i > 0)
            text += ' ';
        const uint8_t byte = m_packet->at(i);
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}
