#pragma once
#include "core/log/FrameDescriber.h"

#include <memory>

class HDLCSiteLookup;

// Reads the frames of every link for the traffic log: five-byte NMCS2 frames of the serial line,
// plain NMCS2 messages over IP and HDLC messages of the transponder link.
class Nmcs2FrameDescriber : public FrameDescriber {
public:
    // The site names the devices of HDLC messages; without it they are read as of an unknown
    // transponder.
    explicit Nmcs2FrameDescriber(std::shared_ptr<const HDLCSiteLookup> site = nullptr);

    FrameReading read(const LogEntry &entry) const override;
    std::string describe(const LogEntry &entry, bool aspectNotAsSet) const override;

private:
    std::shared_ptr<const HDLCSiteLookup> m_site;
};
