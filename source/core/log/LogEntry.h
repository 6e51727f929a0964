#pragma once
#include "core/base/DataPacket.h"
#include "core/base/ByteSequence.h"
#include "core/threads/DateTimestamp.h"
#include "core/log/LinkType.h"

#include <cstdint>
#include <string>

// One logged frame: a five-byte NMCS2 frame of the serial line (or replayed), a plain NMCS2
// message sent or received over IP, or an HDLC message of the synchronous link, together with what
// the producer knew of the device at that moment, so that texts can be made later without looking
// the device up again. Copies are deep.
class LogEntry {
public:
    static constexpr int received = 0;
    static constexpr int transmitted = 1;
    // The device family of HDLC entries.
    static constexpr int transponderFamily = 7;

    // A serial frame; the IP texts become "UNKNOWN IP ADDRESS" and the entry is valid.
    LogEntry(uint64_t sequenceNumber, int direction, LinkType link, int deviceFamily,
             const std::string &mnemonic, const DataPacket &packet, const DateTimestamp &timestamp,
             const std::string &indicatorMnemonic, int indicatorAddress, bool lineBreak, bool framingError,
             bool parityError, bool aspectNotAsSet);
    // An IP message (link IP, indicator address 0, valid).
    LogEntry(uint64_t sequenceNumber, int direction, int deviceFamily, const std::string &mnemonic,
             const std::string &ipAddress, const DataPacket &packet, const DateTimestamp &timestamp,
             const std::string &indicatorMnemonic, const std::string &indicatorIpAddress, bool lineBreak,
             bool framingError, bool parityError, bool aspectNotAsSet);
    // An HDLC message (link RS232 HDLC, the transponder family, no device texts, no packet).
    LogEntry(uint64_t sequenceNumber, int direction, const ByteSequence &rawBytes,
             const DateTimestamp &timestamp, bool valid);
    virtual ~LogEntry();

    LogEntry(const LogEntry &other) = default;
    LogEntry &operator=(const LogEntry &other) = default;

    DateTimestamp getTimestamp() const { return m_timestamp; }
    int getDirection() const { return m_direction; }
    LinkType getLinkType() const { return m_link; }
    int getDeviceFamily() const { return m_deviceFamily; }
    std::string getMnemonic() const { return m_mnemonic; }
    std::string getIndicatorMnemonic() const { return m_indicatorMnemonic; }
    int getIndicatorAddress() const { return m_indicatorAddress; }
    std::string getIpAddress() const { return m_ipAddress; }
    std::string getIndicatorIpAddress() const { return m_indicatorIpAddress; }
    DataPacket getPacket() const { return m_packet; }
    ByteSequence getRawBytes() const { return m_rawBytes; }
    bool hasBreak() const { return m_break; }
    bool hasFramingError() const { return m_framingError; }
    bool hasParityError() const { return m_parityError; }
    bool isValid() const { return m_valid; }
    bool isAspectNotAsSet() const { return m_aspectNotAsSet; }

    // The effective control field of the packet (serial frame or IP message, with its frame
    // checks); 255 when illegal or failing its checks, and for the RS232 and HDLC links.
    int getControlField() const;
    // The CI of an HDLC entry's message (255 when illegal); 255 for the other links.
    int getCi() const;

private:
    // The logger's entry counter when the entry was made; kept with the entry, never read back.
    [[maybe_unused]] uint64_t m_sequenceNumber;
    DateTimestamp m_timestamp;
    int m_direction;
    LinkType m_link;
    int m_deviceFamily;
    std::string m_mnemonic;
    std::string m_indicatorMnemonic;
    int m_indicatorAddress;
    std::string m_ipAddress;
    std::string m_indicatorIpAddress;
    DataPacket m_packet;
    ByteSequence m_rawBytes;
    bool m_break;
    bool m_framingError;
    bool m_parityError;
    bool m_valid;
    bool m_aspectNotAsSet;
};
