#pragma once
#include "core/log/FrameReading.h"
#include "core/log/LogEntry.h"

#include <string>

// What the traffic log's files, its list and its filter read from one entry: the checks of the
// frame and the pieces of text that the log file and the log list share. Pure functions of the
// entry, so any thread may call them without the logger's lock.
class LogEntryText {
public:
    static const char *directionText(const LogEntry &entry);

    // For RS485 and IP entries: a blank and the first fault of "Hardware Break", "Framing Error",
    // "Parity Error", "Short Packet", "Bad Checksum", "Illegal Control Field", "Illegal Data";
    // without a fault, a blank and the control field's name.
    static std::string faultSuffix(const LogEntry &entry, const FrameReading &checks);

    // An HDLC entry's line: time, direction, destination and CI name, or "INVALID".
    static std::string hdlcLine(const LogEntry &entry);

    // The raw bytes of an HDLC entry as "%02X" separated by blanks.
    static std::string rawBytesHex(const LogEntry &entry);

    // The error word of an RS485 entry's record line ("BREAK", "FRAME", "PARITY", "SHORT",
    // "CHECKSUM", "CONTROL", "DATA"), empty for a good frame.
    static const char *recordErrorWord(const LogEntry &entry, const FrameReading &checks);
};
