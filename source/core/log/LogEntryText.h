#pragma once
#include "core/log/LogEntry.h"

#include <string>

// What the traffic log's files, its list and its filter read from one entry: the checks of the
// frame and the pieces of text that the log file and the log list share. Pure functions of the
// entry (and the sign-type catalogue), so any thread may call them without the logger's lock.
class LogEntryText {
public:
    // The frame checks and message class of an entry.
    struct Checks {
        // The effective control field (RS485 and IP; with the frame check) and the CI (HDLC); 255
        // where the link has none.
        int controlField = 255;
        int ci = 255;
        // A frame of the wrong length: not 5 bytes on RS485, 2 bytes or fewer over IP.
        bool shortPacket = false;
        bool checksumError = false;
        // The control byte is not a code at all (judged without the frame check).
        bool controlError = false;
        // The data bytes are not valid for the control field and the indicator mnemonic.
        bool dataError = false;
        bool ciError = false;
        // An HDLC frame that failed its frame check.
        bool invalid = false;
        bool command = false;
        bool response = false;
        bool broadcast = false;
        // The frame's address byte (RS485) or the HDLC destination; 0 for IP and RS232 entries.
        int address = 0;
        // The IP address text of an IP entry; empty for the other links.
        std::string station;
    };

    static Checks check(const LogEntry &entry);

    static const char *directionText(const LogEntry &entry);

    // For RS485 and IP entries: a blank and the first fault of "Hardware Break", "Framing Error",
    // "Parity Error", "Short Packet", "Bad Checksum", "Illegal Control Field", "Illegal Data";
    // without a fault, a blank and the control field's name.
    static std::string faultSuffix(const LogEntry &entry, const Checks &checks);

    // An HDLC entry's line: time, direction, destination and CI name, or "INVALID".
    static std::string hdlcLine(const LogEntry &entry);

    // The plain-language texts of the message (each begins with its own CR LF; empty when the
    // message has no reading).
    static std::string serialDescription(const LogEntry &entry);
    static std::string ipDescription(const LogEntry &entry, bool aspectNotAsSet);
    static std::string hdlcDescription(const LogEntry &entry);

    // The raw bytes of an HDLC entry as "%02X" separated by blanks.
    static std::string rawBytesHex(const LogEntry &entry);

    // The error word of an RS485 entry's record line ("BREAK", "FRAME", "PARITY", "SHORT",
    // "CHECKSUM", "CONTROL", "DATA"), empty for a good frame.
    static const char *recordErrorWord(const LogEntry &entry, const Checks &checks);
};
