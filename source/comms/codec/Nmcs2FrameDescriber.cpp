/*
 * Turns one logged frame into either a FrameReading of flags or a detail text, choosing the
 * decoder from the entry's link type. Serial RS485 and IP entries are read with an Rs485Decoder
 * (IP mode adds the entry's address text), and RS232 HDLC entries with an HDLCDecoder. Decoders
 * are built fresh on each call over a local copy of the entry's packet or raw bytes. The only
 * state kept is the shared site lookup, which is used just for HDLC text.
 */
#include "comms/codec/Nmcs2FrameDescriber.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/HDLCDecoder.h"
#include "comms/codec/HDLCTextDecoder.h"
#include "comms/codec/Nmcs2TextDecoder.h"
#include "comms/codec/Rs485Decoder.h"
#include "core/log/LogEntry.h"

// The site is held shared so it lives as long as this describer; it may be null and is only handed
// on to the HDLC text decoder.
Nmcs2FrameDescriber::Nmcs2FrameDescriber(std::shared_ptr<const HDLCSiteLookup> site) : m_site(std::move(site))
{
}

// Link types other than RS485, IP and RS232 HDLC return a default-constructed reading.
FrameReading Nmcs2FrameDescriber::read(const LogEntry &entry) const
{
    FrameReading reading;
    const LinkType link = entry.getLinkType();
    if (link == ltRS485 || link == ltIP) {
        const bool ipMode = link == ltIP;
        const DataPacket packet = entry.getPacket();
        // The decoder points at the local packet copy, so it must not outlive this block; IP
        // entries pass the entry's address text, serial entries an empty string.
        const Rs485Decoder decoder(&packet, ipMode, ipMode ? entry.getIpAddress() : std::string());
        reading.controlField = decoder.getControlField(true);
        reading.shortPacket = !decoder.hasValidLength();
        reading.checksumError = !decoder.isChecksumValid();
        // controlField uses the getControlField(true) result, while the illegal-field flag is
        // judged on getControlField(false).
        reading.controlError = decoder.getControlField(false) == CF_ILLEGAL;
        reading.dataError = !decoder.isDataValid(entry.getIndicatorMnemonic());
        reading.command = decoder.isRequest();
        reading.response = decoder.isReply();
        reading.broadcast = decoder.isBroadcast();
        // IP frames are identified by their station text, serial frames by the numeric address the
        // decoder reads.
        if (ipMode)
            reading.station = entry.getIpAddress();
        else
            reading.address = decoder.getAddress();
        // Only a serial frame has an address that can equal the broadcast address, so toAll is
        // always false for IP.
        reading.toAll = !ipMode && reading.address == nmcs2BroadcastAddress;
        // codeName stays empty when the control field has no name.
        if (const char *name = controlFieldName(reading.controlField))
            reading.codeName = name;
    } else if (link == ltRS232HDLC) {
        const HDLCDecoder decoder(entry.getRawBytes());
        // The direction is passed to isCommand and isResponse; the other HDLC fields come from the
        // bytes alone.
        const bool transmitted = entry.getDirection() == LogEntry::transmitted;
        reading.ci = decoder.getCI();
        reading.ciError = reading.ci == CI_ILLEGAL;
        // The invalid flag is the entry's own, not one the decoder works out.
        reading.invalid = !entry.isValid();
        reading.command = decoder.isCommand(transmitted);
        reading.response = decoder.isResponse(transmitted);
        reading.broadcast = decoder.isBroadcast();
        reading.address = decoder.getDestinationAddress();
        reading.toAll = reading.address == nmcs2BroadcastAddress;
        reading.codeName = decoder.getCIName();
    }
    return reading;
}

// Each link type gets its own text decoder over a decoder built here; RS485 text is keyed on the
// numeric indicator address, IP text on address texts.
std::string Nmcs2FrameDescriber::describe(const LogEntry &entry, bool aspectNotAsSet) const
{
    const LinkType link = entry.getLinkType();
    if (link == ltRS485) {
        const DataPacket packet = entry.getPacket();
        const Rs485Decoder decoder(&packet, false);
        return Nmcs2TextDecoder(&decoder).describe(entry.getMnemonic(),
                                                   static_cast<uint8_t>(entry.getIndicatorAddress()),
                                                   entry.getIndicatorMnemonic(), aspectNotAsSet);
    }
    if (link == ltIP) {
        const DataPacket packet = entry.getPacket();
        const Rs485Decoder decoder(&packet, true, entry.getIpAddress());
        return Nmcs2TextDecoder(&decoder).describeIp(entry.getIpAddress(), entry.getMnemonic(),
                                                     entry.getIndicatorIpAddress(),
                                                     entry.getIndicatorMnemonic(), aspectNotAsSet);
    }
    if (link == ltRS232HDLC) {
        const HDLCDecoder decoder(entry.getRawBytes());
        // m_site may be null when the describer was built without a site.
        return HDLCTextDecoder(&decoder, m_site.get()).getText();
    }
    // Unknown link types have no text.
    return std::string();
}
