/*
 * Makes the text pieces of a log entry from the entry's own fields and the FrameReading passed in.
 * Nothing is cached, so every call works them out again from the entry.
 */
#include "core/log/LogEntryText.h"

#include "core/base/Utilities.h"

const char *LogEntryText::directionText(const LogEntry &entry)
{
    // Any direction other than received reads as TX, not only transmitted.
    return entry.getDirection() == LogEntry::received ? "RX" : "TX";
}

std::string LogEntryText::faultSuffix(const LogEntry &entry, const FrameReading &checks)
{
    std::string fault;
    // Line errors outrank the frame checks, and only the first fault found is named; for example,
    // a frame with both a parity error and a bad checksum gives " Parity Error".
    if (entry.hasBreak())
        fault = "Hardware Break";
    else if (entry.hasFramingError())
        fault = "Framing Error";
    else if (entry.hasParityError())
        fault = "Parity Error";
    else if (checks.shortPacket)
        fault = "Short Packet";
    else if (checks.checksumError)
        fault = "Bad Checksum";
    else if (checks.controlError)
        fault = "Illegal Control Field";
    else if (checks.dataError)
        fault = "Illegal Data";
    else
        fault = checks.codeName;
    // A good frame whose code has no name gets an empty string, with no leading blank.
    if (fault.empty())
        return std::string();
    return " " + fault;
}

std::string LogEntryText::hdlcLine(const LogEntry &entry)
{
    std::string line = entry.getTimestamp().getTimeText() + " " + directionText(entry) + " ";
    // An invalid frame's reading is never looked at, so only time and direction come before
    // INVALID.
    if (!entry.isValid())
        return line + "INVALID";
    const FrameReading &reading = entry.getReading();
    if (reading.toAll)
        line += "BROADCAST";
    else
        line += "TRANSPONDER " + toOctal3(static_cast<uint8_t>(reading.address));
    // The address is narrowed to a byte before formatting, and the CI's code name always follows,
    // even when it is empty.
    return line + " " + reading.codeName;
}

std::string LogEntryText::rawBytesHex(const LogEntry &entry)
{
    const ByteSequence bytes = entry.getRawBytes();
    return toHexString(std::string(bytes.begin(), bytes.end()));
}

const char *LogEntryText::recordErrorWord(const LogEntry &entry, const FrameReading &checks)
{
    if (entry.hasBreak())
        return "BREAK";
    if (entry.hasFramingError())
        return "FRAME";
    if (entry.hasParityError())
        return "PARITY";
    if (checks.shortPacket)
        return "SHORT";
    if (checks.checksumError)
        return "CHECKSUM";
    if (checks.controlError)
        return "CONTROL";
    if (checks.dataError)
        return "DATA";
    // A good frame gets an empty word even when its code has a name, unlike faultSuffix.
    return "";
}
