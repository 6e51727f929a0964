/*
 * Reads the 32-bit big-endian length at the front of the receive buffer and cuts off one frame
 * once that many bytes follow it. Otherwise it hands back the whole buffer. Its working copy is
 * cleared before every return.
 */
#include "comms/codec/IpMessageAssembler.h"

bool IpMessageAssembler::assemble(const std::string &input, std::string &output, bool &atEnd)
{
    m_working = input;
    const size_t available = m_working.size();
    bool complete = false;
    size_t frameLength = available;
    if (available >= lengthFieldSize) {
        const auto byte = [this](size_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(m_working[i]));
        };
        m_declaredLength = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        // Checked before adding the prefix, so no declared length can overflow the sum.
        if (m_declaredLength <= maxDeclaredLength) {
            const size_t needed = size_t(m_declaredLength) + lengthFieldSize;
            if (available >= needed) {
                complete = true;
                frameLength = needed;
            }
        }
    }
    // atEnd is also true when incomplete, since frameLength stays at available. For example,
    // declared length 10 with 20 bytes gives a 14-byte frame and atEnd false.
    atEnd = frameLength == available;
    output.assign(m_working, 0, frameLength);
    reset();
    return complete;
}

void IpMessageAssembler::reset()
{
    m_working.clear();
    m_declaredLength = 0;
}
