/*
 * Builds the log's entry records. Each serial and IP constructor hands its arguments to the one
 * that takes a DeviceDescription and LineErrors, which copies the producer's data. The HDLC
 * constructor fills its own fields instead. Any constructor given a describer asks it once to read
 * the frame into m_reading, and describe() later passes the entry back to that same describer for
 * its text.
 */
#include "core/log/LogEntry.h"

#include "core/log/FrameDescriber.h"

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, LinkType link, const DeviceDescription &device,
                   const DataPacket &packet, const DateTimestamp &timestamp, LineErrors errors,
                   bool aspectNotAsSet, Describer describer)
    : m_sequenceNumber(sequenceNumber), m_timestamp(timestamp), m_direction(direction), m_link(link),
      m_device(device), m_packet(packet), m_errors(errors), m_valid(true), m_aspectNotAsSet(aspectNotAsSet),
      m_describer(std::move(describer))
{
    // The reading is taken in the body, not the initializer list, because read() receives the
    // whole entry and every member must be set first. Without a describer, m_reading stays
    // default-constructed.
    if (m_describer)
        m_reading = m_describer->read(*this);
}

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, LinkType link, int deviceFamily,
                   const std::string &mnemonic, const DataPacket &packet, const DateTimestamp &timestamp,
                   const std::string &indicatorMnemonic, int indicatorAddress, bool lineBreak,
                   bool framingError, bool parityError, bool aspectNotAsSet, Describer describer)
    : LogEntry(sequenceNumber, direction, link,
               DeviceDescription::serial(deviceFamily, mnemonic, indicatorMnemonic, indicatorAddress), packet,
               timestamp, LineErrors{lineBreak, framingError, parityError}, aspectNotAsSet,
               std::move(describer))
{
}

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, int deviceFamily, const std::string &mnemonic,
                   const std::string &ipAddress, const DataPacket &packet, const DateTimestamp &timestamp,
                   const std::string &indicatorMnemonic, const std::string &indicatorIpAddress,
                   bool lineBreak, bool framingError, bool parityError, bool aspectNotAsSet,
                   Describer describer)
    : LogEntry(
          sequenceNumber, direction, ltIP,
          DeviceDescription::ip(deviceFamily, mnemonic, ipAddress, indicatorMnemonic, indicatorIpAddress),
          packet, timestamp, LineErrors{lineBreak, framingError, parityError}, aspectNotAsSet,
          std::move(describer))
{
}

LogEntry::LogEntry(uint64_t sequenceNumber, int direction, const ByteSequence &rawBytes,
                   const DateTimestamp &timestamp, bool valid, Describer describer)
    : m_sequenceNumber(sequenceNumber), m_timestamp(timestamp), m_direction(direction), m_link(ltRS232HDLC),
      m_rawBytes(rawBytes), m_valid(valid), m_aspectNotAsSet(false), m_describer(std::move(describer))
{
    // Only the family is set here, from transponderFamily. The mnemonics, addresses and packet
    // keep their defaults.
    m_device.family = transponderFamily;
    if (m_describer)
        m_reading = m_describer->read(*this);
}

LogEntry::~LogEntry() = default;

std::string LogEntry::describe(bool aspectNotAsSet) const
{
    // The text is made on demand from the kept describer, so an entry built without one yields an
    // empty string instead of failing.
    return m_describer ? m_describer->describe(*this, aspectNotAsSet) : std::string();
}
