#pragma once
#include "comms/codec/IpMsgConverter.h"

#include <cstdint>
#include <string>

// Decides whether the bytes received so far on a TCP connection start with one whole Halvern frame
// and cuts that frame off. A frame starts with a 32-bit big-endian length that counts the bytes
// after it. Keeps nothing from one call to the next.
class IpMessageAssembler {
public:
    static constexpr uint32_t lengthFieldSize = 4;
    // The largest declared length that can make a whole frame: the frame is unwrapped from a
    // DataPacket, so it can be no longer than the converter's largest frame. A longer declared
    // length never completes (the connection drops such a stream after its grace time).
    static constexpr uint32_t maxDeclaredLength = IpMsgConverter::maxFrameLength - lengthFieldSize;

    IpMessageAssembler() = default;
    virtual ~IpMessageAssembler() = default;

    // `input` is the connection's whole receive buffer. Complete when it starts with a whole frame:
    // `output` is then that frame and `atEnd` says whether the frame is all of the input. Otherwise
    // `output` is the whole input and `atEnd` is true.
    bool assemble(const std::string &input, std::string &output, bool &atEnd);
    void reset();

private:
    std::string m_working;
    uint32_t m_declaredLength = 0;
};
