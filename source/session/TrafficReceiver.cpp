/*
 * Routes every frame and message the links report to the link statistics, the site model and the
 * logger. RS485 frames are counted per serial address, IP frames per station name, and both reach
 * transponder 0 of LCC 0, which serialSite looks up afresh at each call. Only an RS485 request
 * sent, or makeSerialSite, may create that LCC and transponder; every other call works without a
 * site and skips the model when it is missing. HDLC messages are logged and then passed to the LCC
 * whose number they carry.
 */
#include "session/TrafficReceiver.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/Rs485Decoder.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicSign.h"
#include "devices/SignKind.h"
#include "devices/StaticSign.h"
#include "devices/TwoPartStaticSign.h"
#include "statistics/CommsStatistics.h"

TrafficReceiver::TrafficReceiver(Logger *logger) : m_logger(logger) {}

// With create false a missing LCC 0 or transponder 0 gives null. With create true the missing
// parts are added under the unknown name and looked up again, and null comes back only when the
// add did not take.
std::shared_ptr<Transponder> TrafficReceiver::serialSite(bool create)
{
    COBS *site = COBS::getInstance();
    std::shared_ptr<LCC> lcc = site->getLCC(0);
    if (!lcc) {
        if (!create)
            return nullptr;
        site->addLCC(0, Transponder::unknownName);
        lcc = site->getLCC(0);
        if (!lcc)
            return nullptr;
    }
    std::shared_ptr<Transponder> transponder = lcc->getTransponder(0);
    if (!transponder && create) {
        lcc->addTransponder(0, Transponder::unknownName);
        transponder = lcc->getTransponder(0);
    }
    return transponder;
}

// Only LCC 0 is ensured here; the transponder is added only when asked, through serialSite, which
// finds the LCC just made.
void TrafficReceiver::makeSerialSite(bool withTransponder)
{
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (withTransponder)
        serialSite(true);
}

// The broadcast address names no single device, so it gets the empty description, as does a
// missing site.
DeviceDescription TrafficReceiver::describeDevice(const Transponder *transponder, uint8_t address)
{
    if (!transponder || address == nmcs2BroadcastAddress)
        return DeviceDescription();
    return describeSign(transponder->getStaticSign(address));
}

// The station text is set even when no sign of that name is configured. For an MS3 or MS4 pair,
// the indicator's IP text is the name of the pair's EMI part.
DeviceDescription TrafficReceiver::describeIpDevice(const Transponder *transponder,
                                                    const std::string &station)
{
    DeviceDescription device =
        describeSign(transponder ? transponder->getStaticSignByName(station) : nullptr);
    device.ipAddress = station;
    if (transponder && (device.family == sfMS3 || device.family == sfMS4)) {
        if (const auto *pair =
                dynamic_cast<const TwoPartStaticSign *>(transponder->getStaticSignByName(station)))
            device.indicatorIpAddress = pair->getEmiName();
    }
    return device;
}

// Unknown kinds return the empty description without a mnemonic. For EMI and EMI94xx the sign is
// its own indicator, so its mnemonic also fills indicatorMnemonic, which the data check reads. An
// MS3 or MS4 takes its indicator address and mnemonic from its EMI part only when it is a
// TwoPartStaticSign.
DeviceDescription TrafficReceiver::describeSign(const StaticSign *sign)
{
    DeviceDescription device;
    if (!sign)
        return device;
    switch (signKindOf(sign)) {
    case SignKind::EMI:
        device.family = sfEMI;
        device.indicatorMnemonic = sign->getMnemonic();
        break;
    case SignKind::EMS:
        device.family = sfEMS;
        break;
    case SignKind::VMS:
        device.family = sfVMS;
        break;
    case SignKind::MS3:
    case SignKind::MS4:
        device.family = signKindOf(sign) == SignKind::MS3 ? sfMS3 : sfMS4;
        if (const auto *pair = dynamic_cast<const TwoPartStaticSign *>(sign)) {
            device.indicatorAddress = pair->getEmiAddress();
            device.indicatorMnemonic = pair->getEmiMnemonic();
        }
        break;
    case SignKind::EMI94xx:
        device.family = sfEMI94xx;
        device.indicatorMnemonic = sign->getMnemonic();
        break;
    default:
        return device;
    }
    device.mnemonic = sign->getMnemonic();
    return device;
}

void TrafficReceiver::frameSent(const SentFrame &frame)
{
    // Frames of other link types are not counted, modelled or logged here.
    if (frame.link != ltRS485)
        return;
    const DataPacket &packet = frame.packet;
    // On the serial line byte 0 is the address and byte 1 the byte counted as the message code.
    const uint8_t address = packet[0];
    // Only a request may create the site, so traffic that is not a request never builds one.
    std::shared_ptr<Transponder> transponder = serialSite(frame.request);

    CommsStatistics *statistics = CommsStatistics::getInstance();
    DeviceDescription device;
    // A frame to the broadcast address, or one that is not a request, counts as a broadcast and is
    // logged with the empty device description.
    if (address == nmcs2BroadcastAddress || !frame.request) {
        statistics->increment(address, CommsStatistics::PacketsBroadcast);
    } else {
        statistics->increment(address, CommsStatistics::PacketsTxed);
        device = describeDevice(transponder.get(), address);
    }
    statistics->incrementMessage(address, packet[1]);

    // The model sees sent frames too, whichever way they were counted.
    if (transponder)
        transponder->processRs485Message(&packet, ltRS485, frame.timestamp);
    if (m_logger)
        m_logger->logTransmitted(ltRS485, device, packet, frame.timestamp);
}

void TrafficReceiver::frameReceived(const ReceivedFrame &frame)
{
    if (frame.link != ltRS485)
        return;
    const DataPacket &packet = frame.packet;
    const uint8_t address = packet[0];
    // Receiving never creates the site.
    std::shared_ptr<Transponder> transponder = serialSite(false);
    const DeviceDescription device = describeDevice(transponder.get(), address);

    // One decode serves the counting; the site model and the log read the frame as they need.
    const Rs485Decoder decoder(&packet, false);
    CommsStatistics *statistics = CommsStatistics::getInstance();
    // PacketsRxedOK is counted for every frame before any check, so it includes the failed ones.
    statistics->increment(address, CommsStatistics::PacketsRxedOK);

    bool bad = false;
    // Only the first of line break, framing and parity is counted. A line error with none of the
    // three flags counts nothing more.
    if (frame.lineError) {
        if (frame.errors.lineBreak)
            statistics->increment(address, CommsStatistics::PacketsWithHardwareBreaks);
        else if (frame.errors.framingError)
            statistics->increment(address, CommsStatistics::PacketsWithFramingErrors);
        else if (frame.errors.parityError)
            statistics->increment(address, CommsStatistics::PacketsWithBadParity);
    } else {
        // The checks run in order and the first that fails is counted. dataValid is true only when
        // all four pass.
        bool dataValid = false;
        if (!decoder.hasValidLength()) {
            statistics->increment(address, CommsStatistics::ShortPackets);
            bad = true;
        } else if (!decoder.isChecksumValid()) {
            statistics->increment(address, CommsStatistics::PacketsWithBadChecksum);
            bad = true;
        } else if (decoder.getControlField(false) == CF_ILLEGAL) {
            statistics->increment(address, CommsStatistics::PacketsWithBadControl);
            statistics->incrementMessage(address, decoder.getControlByte());
            bad = true;
        } else if (!(dataValid = decoder.isDataValid(device.indicatorMnemonic))) {
            statistics->increment(address, CommsStatistics::PacketsWithBadData);
            bad = true;
        }
        // A reply counts its attempt row, PacketsReplyOK and its control byte whatever the checks
        // found. Another frame counts its control byte only when it passed every check and was not
        // merely overheard.
        if (frame.reply) {
            statistics->incrementReplyAttempt(address, frame.attemptRow);
            statistics->increment(address, CommsStatistics::PacketsReplyOK);
            statistics->incrementMessage(address, decoder.getControlByte());
        } else if (!frame.listenOnly && dataValid) {
            statistics->incrementMessage(address, decoder.getControlByte());
        }
    }

    // A line error keeps the frame from the model even though it does not set bad.
    if (transponder && !frame.lineError && !bad)
        transponder->processRs485Message(&packet, ltRS485, frame.timestamp);

    // Read after the model took the frame, so the flag reflects this reply.
    bool aspectNotAsSet = false;
    if (address != nmcs2BroadcastAddress && transponder) {
        if (auto *emi = dynamic_cast<DynamicEMI *>(transponder->getDynamicSign(address)))
            aspectNotAsSet = emi->isAspectNotAsSet();
    }
    if (m_logger)
        m_logger->logReceived(ltRS485, device, packet, frame.timestamp, frame.errors, aspectNotAsSet);
}

void TrafficReceiver::ipFrameSent(const SentFrame &frame, const IpOrigin &origin)
{
    // Over IP there is no address byte: byte 0 is the message code.
    const DataPacket &packet = frame.packet;
    const std::string &station = origin.station;
    std::shared_ptr<Transponder> transponder = serialSite(false);
    CommsStatistics *statistics = CommsStatistics::getInstance();
    DeviceDescription device;
    device.ipAddress = station;
    // A request while LCC 0 is missing is not counted at all. The device description is filled
    // only for a request that reaches a transponder.
    if (!frame.request) {
        statistics->incrementByName(station, CommsStatistics::PacketsBroadcast);
        statistics->incrementMessageByName(station, packet[0]);
    } else if (COBS::getInstance()->getLCC(0)) {
        statistics->incrementByName(station, CommsStatistics::PacketsTxed);
        statistics->incrementMessageByName(station, packet[0]);
        if (transponder) {
            device = describeIpDevice(transponder.get(), station);
        } else {
            // Without the site there is no device to send to: counted as a broadcast as well.
            statistics->incrementByName(station, CommsStatistics::PacketsBroadcast);
            statistics->incrementMessageByName(station, packet[0]);
        }
    }
    // The model sees the sent frame whether or not it was counted as a request.
    if (transponder)
        transponder->processIpMessage(station, &packet, ltIP, frame.timestamp);
    if (m_logger)
        m_logger->logIpTransmitted(device, packet, frame.timestamp);
}

bool TrafficReceiver::ipFrameReceived(const ReceivedFrame &frame, const IpOrigin &origin)
{
    const DataPacket &packet = frame.packet;
    const std::string &station = origin.station;
    std::shared_ptr<Transponder> transponder = serialSite(false);
    // The checks and the log use the description found by station name.
    const DeviceDescription device = describeIpDevice(transponder.get(), station);

    // Built for IP with the station, unlike the serial decoder.
    const Rs485Decoder decoder(&packet, true, station);
    CommsStatistics *statistics = CommsStatistics::getInstance();
    statistics->incrementByName(station, CommsStatistics::PacketsRxedOK);
    // The first check that fails is counted and makes the message invalid.
    bool valid = false;
    // A bad-data or incomplete flag from the IP origin is counted ahead of the decoder's own
    // checks.
    if (origin.badData) {
        statistics->incrementByName(station, CommsStatistics::PacketsWithBadData);
    } else if (origin.incomplete || !decoder.hasValidLength()) {
        statistics->incrementByName(station, CommsStatistics::ShortPackets);
    } else if (!decoder.isChecksumValid()) {
        statistics->incrementByName(station, CommsStatistics::PacketsWithBadChecksum);
    } else if (decoder.getControlField(false) == CF_ILLEGAL) {
        statistics->incrementByName(station, CommsStatistics::PacketsWithBadControl);
        statistics->incrementMessageByName(station, decoder.getControlByte());
    } else if (!decoder.isDataValid(device.indicatorMnemonic)) {
        statistics->incrementByName(station, CommsStatistics::PacketsWithBadData);
    } else {
        valid = true;
    }

    bool aspectNotAsSet = false;
    // Only a valid message reaches the model, and the aspect flag is read after it is processed.
    if (valid && transponder) {
        transponder->processIpMessage(station, &packet, ltIP, frame.timestamp);
        if (auto *emi = dynamic_cast<DynamicEMI *>(transponder->getDynamicSignByName(station)))
            aspectNotAsSet = emi->isAspectNotAsSet();
    }
    if (m_logger)
        m_logger->logIpReceived(device, packet, frame.timestamp, LineErrors{}, aspectNotAsSet);
    // The caller learns whether every check passed.
    return valid;
}

void TrafficReceiver::ipStationConnected(const std::string &station, bool connected)
{
    std::shared_ptr<Transponder> transponder = serialSite(false);
    // Stations not configured as a static sign are ignored even when a dynamic sign of that name
    // exists.
    if (!transponder || !transponder->getStaticSignByName(station))
        return;
    if (DynamicSign *sign = transponder->getDynamicSignByName(station))
        sign->setConnected(connected);
}

void TrafficReceiver::ipStationNotResponding(const std::string &station)
{
    // Only marks the sign as not responding. Nothing here sets it responding again.
    std::shared_ptr<Transponder> transponder = serialSite(false);
    if (!transponder)
        return;
    if (DynamicSign *sign = transponder->getDynamicSignByName(station))
        sign->setResponding(false);
}

namespace {

// The site model's LCC of an HDLC message, when the site has one with that number.
void toLcc(const ByteSequence &message, int lccNumber, const DateTimestamp &timestamp)
{
    // A negative number means the message belongs to no LCC. A number the site lacks is dropped
    // silently.
    if (lccNumber < 0)
        return;
    if (std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(lccNumber))
        lcc->processHDLCMessage(message, ltRS232HDLC, timestamp);
}

} // namespace

void TrafficReceiver::hdlcMessageSent(const ByteSequence &message, int lccNumber,
                                      const DateTimestamp &timestamp)
{
    // Logged before the site model sees it, whatever the LCC number is.
    if (m_logger)
        m_logger->logHdlcTransmitted(message, timestamp);
    toLcc(message, lccNumber, timestamp);
}

void TrafficReceiver::hdlcMessageReceived(const ByteSequence &message, int lccNumber, bool toSite,
                                          const DateTimestamp &timestamp)
{
    if (m_logger)
        m_logger->logHdlcReceived(message, timestamp);
    // With toSite false the message is only logged.
    if (toSite)
        toLcc(message, lccNumber, timestamp);
}
