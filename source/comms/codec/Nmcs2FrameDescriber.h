#pragma once
#include "core/log/FrameDescriber.h"

// Reads the frames of every link for the traffic log: five-byte NMCS2 frames of the serial line,
// plain NMCS2 messages over IP and HDLC messages of the transponder link.
class Nmcs2FrameDescriber : public FrameDescriber {
public:
    FrameReading read(const LogEntry &entry) const override;
    std::string describe(const LogEntry &entry, bool aspectNotAsSet) const override;
};
