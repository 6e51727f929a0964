#pragma once
#include "core/base/ByteSequence.h"
#include "core/base/DataPacket.h"
#include "core/log/DeviceDescription.h"
#include "core/log/FrameReading.h"
#include "core/log/LineErrors.h"
#include "core/log/LinkType.h"
#include "core/threads/DateTimestamp.h"

#include <cstdint>
#include <memory>
#include <string>

class FrameDescriber;

// One logged frame: a five-byte NMCS2 frame of the serial line (or replayed), a plain NMCS2
// message sent or received over IP, or an HDLC message of the synchronous link, together with what
// the producer knew of the device at that moment, so that texts can be made later without looking
// the device up again. The frame is read once, by the describer given, when the entry is made; the
// entry keeps the describer for its texts. Copies are deep.
class LogEntry {
public:
    using Describer = std::shared_ptr<const FrameDescriber>;

    static constexpr int received = 0;
    static constexpr int transmitted = 1;
    // The device family of HDLC entries.
    static constexpr int transponderFamily = sfTransponder;

    // A serial or IP frame with what is known of its device.
    LogEntry(uint64_t sequenceNumber, int direction, LinkType link, const DeviceDescription &device,
             const DataPacket &packet, const DateTimestamp &timestamp, LineErrors errors, bool aspectNotAsSet,
             Describer describer);
    // A serial frame; the IP texts become "UNKNOWN IP ADDRESS" and the entry is valid.
    LogEntry(uint64_t sequenceNumber, int direction, LinkType link, int deviceFamily,
             const std::string &mnemonic, const DataPacket &packet, const DateTimestamp &timestamp,
             const std::string &indicatorMnemonic, int indicatorAddress, bool lineBreak, bool framingError,
             bool parityError, bool aspectNotAsSet, Describer describer);
    // An IP message (link IP, indicator address 0, valid).
    LogEntry(uint64_t sequenceNumber, int direction, int deviceFamily, const std::string &mnemonic,
             const std::string &ipAddress, const DataPacket &packet, const DateTimestamp &timestamp,
             const std::string &indicatorMnemonic, const std::string &indicatorIpAddress, bool lineBreak,
             bool framingError, bool parityError, bool aspectNotAsSet, Describer describer);
    // An HDLC message (link RS232 HDLC, the transponder family, no device texts, no packet).
    LogEntry(uint64_t sequenceNumber, int direction, const ByteSequence &rawBytes,
             const DateTimestamp &timestamp, bool valid, Describer describer);
    virtual ~LogEntry();

    LogEntry(const LogEntry &other) = default;
    LogEntry &operator=(const LogEntry &other) = default;

    DateTimestamp getTimestamp() const { return m_timestamp; }
    int getDirection() const { return m_direction; }
    LinkType getLinkType() const { return m_link; }
    int getDeviceFamily() const { return m_device.family; }
    std::string getMnemonic() const { return m_device.mnemonic; }
    std::string getIndicatorMnemonic() const { return m_device.indicatorMnemonic; }
    int getIndicatorAddress() const { return m_device.indicatorAddress; }
    std::string getIpAddress() const { return m_device.ipAddress; }
    std::string getIndicatorIpAddress() const { return m_device.indicatorIpAddress; }
    DataPacket getPacket() const { return m_packet; }
    ByteSequence getRawBytes() const { return m_rawBytes; }
    bool hasBreak() const { return m_errors.lineBreak; }
    bool hasFramingError() const { return m_errors.framingError; }
    bool hasParityError() const { return m_errors.parityError; }
    bool isValid() const { return m_valid; }
    bool isAspectNotAsSet() const { return m_aspectNotAsSet; }

    // The effective control field of the packet (serial frame or IP message, with its frame
    // checks); 255 when illegal or failing its checks, and for the RS232 and HDLC links.
    int getControlField() const { return m_reading.controlField; }
    // The CI of an HDLC entry's message (255 when illegal); 255 for the other links.
    int getCi() const { return m_reading.ci; }

    // What the describer read from the frame when the entry was made (nothing without one).
    const FrameReading &getReading() const { return m_reading; }
    // The plain-language text of the message; empty without a describer.
    std::string describe(bool aspectNotAsSet) const;

private:
    // The logger's entry counter when the entry was made; kept with the entry, never read back.
    [[maybe_unused]] uint64_t m_sequenceNumber;
    DateTimestamp m_timestamp;
    int m_direction;
    LinkType m_link;
    DeviceDescription m_device;
    DataPacket m_packet;
    ByteSequence m_rawBytes;
    LineErrors m_errors;
    bool m_valid;
    bool m_aspectNotAsSet;
    Describer m_describer;
    FrameReading m_reading;
};
