#pragma once
#include "core/log/FrameReading.h"

#include <string>

class LogEntry;

// How the traffic log reads the frames it keeps. The log knows no protocol: the codecs of the
// links implement this, and the logger hands it to every entry it makes.
class FrameDescriber {
public:
    virtual ~FrameDescriber() = default;

    // The checks and names of the entry's frame; called once, when the entry is made.
    virtual FrameReading read(const LogEntry &entry) const = 0;
    // The plain-language text of the message, each reading beginning with its own CR LF; empty
    // when the message has no reading. The aspect-not-as-set remark is made only for IP entries.
    virtual std::string describe(const LogEntry &entry, bool aspectNotAsSet) const = 0;
};
