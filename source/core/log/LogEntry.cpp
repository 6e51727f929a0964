#include "core/log/LogEntry.h"

#include "comms/codec/Rs485Decoder.h"
#include "comms/codec/HDLCDecoder.h"

namespace {

const char *const unknownMnemonic = "UNKNOWN";
const char *const unknownIpAddress = "UNKNOWN IP ADDRESS";
constexpr int illegalCode = 255;

} // namespace

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, LinkType link, int deviceFamily,
                   const std::string &mnemonic, const DataPacket &packet, const DateTimestamp &timestamp,
                   const std::string &indicatorMnemonic, int indicatorAddress, bool lineBreak,
                   bool framingError, bool parityError, bool aspectNotAsSet)
    : m_sequenceNumber(sequenceNumber), m_timestamp(timestamp), m_direction(direction), m_link(link),
      m_deviceFamily(deviceFamily), m_mnemonic(mnemonic), m_indicatorMnemonic(indicatorMnemonic),
      m_indicatorAddress(indicatorAddress), m_ipAddress(unknownIpAddress),
      m_indicatorIpAddress(unknownIpAddress), m_packet(packet), m_break(lineBreak),
      m_framingError(framingError), m_parityError(parityError), m_valid(true),
      m_aspectNotAsSet(aspectNotAsSet)
{
}

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, int deviceFamily, const std::string &mnemonic,
                   const std::string &ipAddress, const DataPacket &packet, const DateTimestamp &timestamp,
                   const std::string &indicatorMnemonic, const std::string &indicatorIpAddress,
                   bool lineBreak, bool framingError, bool parityError, bool aspectNotAsSet)
    : m_sequenceNumber(sequenceNumber), m_timestamp(timestamp), m_direction(direction), m_link(ltIP),
      m_deviceFamily(deviceFamily), m_mnemonic(mnemonic), m_indicatorMnemonic(indicatorMnemonic),
      m_indicatorAddress(0), m_ipAddress(ipAddress), m_indicatorIpAddress(indicatorIpAddress),
      m_packet(packet), m_break(lineBreak), m_framingError(framingError), m_parityError(parityError),
      m_valid(true), m_aspectNotAsSet(aspectNotAsSet)
{
}

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, const ByteSequence &rawBytes,
                   const DateTimestamp &timestamp, bool valid)
    : m_sequenceNumber(sequenceNumber), m_timestamp(timestamp), m_direction(direction), m_link(ltRS232HDLC),
      m_deviceFamily(transponderFamily), m_mnemonic(unknownMnemonic), m_indicatorMnemonic(unknownMnemonic),
      m_indicatorAddress(0), m_ipAddress(unknownIpAddress), m_indicatorIpAddress(unknownIpAddress),
      m_rawBytes(rawBytes), m_break(false), m_framingError(false), m_parityError(false), m_valid(valid),
      m_aspectNotAsSet(false)
{
}

LogEntry::~LogEntry() = default;

int LogEntry::getControlField() const
{
    if (m_link != ltRS485 && m_link != ltIP)
        return illegalCode;
    const bool ipMode = m_link == ltIP;
    const Rs485Decoder decoder(&m_packet, ipMode, ipMode ? m_ipAddress : std::string());
    return decoder.getControlField(true);
}

int LogEntry::getCi() const
{
    if (m_link != ltRS232HDLC)
        return illegalCode;
    return HDLCDecoder(m_rawBytes).getCI();
}
