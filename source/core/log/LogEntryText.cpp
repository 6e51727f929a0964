#include "core/log/LogEntryText.h"

#include "comms/codec/Nmcs2TextDecoder.h"
#include "comms/codec/Rs485Decoder.h"
#include "comms/codec/HDLCDecoder.h"
#include "core/base/Utilities.h"

namespace {

constexpr int hdlcBroadcastAddress = 255;

} // namespace

LogEntryText::Checks LogEntryText::check(const LogEntry &entry)
{
    Checks checks;
    const LinkType link = entry.getLinkType();
    if (link == ltRS485 || link == ltIP) {
        const bool ipMode = link == ltIP;
        const DataPacket packet = entry.getPacket();
        const Rs485Decoder decoder(&packet, ipMode, ipMode ? entry.getIpAddress() : std::string());
        checks.controlField = decoder.getControlField(true);
        checks.shortPacket = !decoder.hasValidLength();
        checks.checksumError = !decoder.isChecksumValid();
        checks.controlError = decoder.getControlField(false) == CF_ILLEGAL;
        checks.dataError = !decoder.isDataValid(entry.getIndicatorMnemonic());
        checks.command = decoder.isRequest();
        checks.response = decoder.isReply();
        checks.broadcast = decoder.isBroadcast();
        if (ipMode)
            checks.station = entry.getIpAddress();
        else
            checks.address = decoder.getAddress();
    } else if (link == ltRS232HDLC) {
        const HDLCDecoder decoder(entry.getRawBytes());
        const bool transmitted = entry.getDirection() == LogEntry::transmitted;
        checks.ci = decoder.getCI();
        checks.ciError = checks.ci == CI_ILLEGAL;
        checks.invalid = !entry.isValid();
        checks.command = decoder.isCommand(transmitted);
        checks.response = decoder.isResponse(transmitted);
        checks.broadcast = decoder.isBroadcast();
        checks.address = decoder.getDestinationAddress();
    }
    return checks;
}

const char *LogEntryText::directionText(const LogEntry &entry)
{
    return entry.getDirection() == LogEntry::received ? "RX" : "TX";
}

std::string LogEntryText::faultSuffix(const LogEntry &entry, const Checks &checks)
{
    const char *fault = nullptr;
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
        fault = controlFieldName(checks.controlField);
    if (fault == nullptr || *fault == '\0')
        return std::string();
    return std::string(" ") + fault;
}

std::string LogEntryText::hdlcLine(const LogEntry &entry)
{
    std::string line = entry.getTimestamp().getTimeText() + " " + directionText(entry) + " ";
    if (!entry.isValid())
        return line + "INVALID";
    const HDLCDecoder decoder(entry.getRawBytes());
    const uint8_t destination = decoder.getDestinationAddress();
    if (destination == hdlcBroadcastAddress)
        line += "BROADCAST";
    else
        line += "TRANSPONDER " + toOctal3(destination);
    return line + " " + decoder.getCIName();
}

std::string LogEntryText::serialDescription(const LogEntry &entry)
{
    const DataPacket packet = entry.getPacket();
    const Rs485Decoder decoder(&packet, false);
    const Nmcs2TextDecoder text(&decoder);
    return text.describe(entry.getMnemonic(), static_cast<uint8_t>(entry.getIndicatorAddress()),
                         entry.getIndicatorMnemonic(), entry.isAspectNotAsSet());
}

std::string LogEntryText::ipDescription(const LogEntry &entry, bool aspectNotAsSet)
{
    const DataPacket packet = entry.getPacket();
    const Rs485Decoder decoder(&packet, true, entry.getIpAddress());
    const Nmcs2TextDecoder text(&decoder);
    return text.describeIp(entry.getIpAddress(), entry.getMnemonic(), entry.getIndicatorIpAddress(),
                           entry.getIndicatorMnemonic(), aspectNotAsSet);
}

std::string LogEntryText::hdlcDescription(const LogEntry &entry)
{
    // The name of the message until the HDLC message texts are in place.
    return "\r\n" + HDLCDecoder(entry.getRawBytes()).getCIName();
}

std::string LogEntryText::rawBytesHex(const LogEntry &entry)
{
    const ByteSequence bytes = entry.getRawBytes();
    return toHexString(std::string(bytes.begin(), bytes.end()));
}

const char *LogEntryText::recordErrorWord(const LogEntry &entry, const Checks &checks)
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
    return "";
}
