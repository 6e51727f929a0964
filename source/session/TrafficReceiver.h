#pragma once
#include "comms/link/FrameReceiver.h"
#include "core/log/DeviceDescription.h"

#include <cstdint>
#include <memory>
#include <string>

class Logger;
class StaticSign;
class Transponder;

// The one receiver of the links' traffic. For every frame a link sends or receives it counts the
// frame in the link statistics, hands a sound frame to the site model (LCC 0, transponder 0 on the
// serial line) and logs it with the description of its device and, for an indicator, whether its
// aspect was found not as set.
//
// Runs on the calling link's thread. The site model is reached at each frame and held only for the
// frame, so a site closed or reloaded meanwhile is never used after it has gone.
class TrafficReceiver : public FrameReceiver {
public:
    // The logger is not owned and may be null (nothing is logged).
    explicit TrafficReceiver(Logger *logger);

    void frameSent(const SentFrame &frame) override;
    void frameReceived(const ReceivedFrame &frame) override;
    void makeSerialSite(bool withTransponder) override;
    void ipFrameSent(const SentFrame &frame, const IpOrigin &origin) override;
    bool ipFrameReceived(const ReceivedFrame &frame, const IpOrigin &origin) override;
    void ipStationConnected(const std::string &station, bool connected) override;
    void ipStationNotResponding(const std::string &station) override;
    void hdlcMessageSent(const ByteSequence &message, int lccNumber, const DateTimestamp &timestamp) override;
    void hdlcMessageReceived(const ByteSequence &message, int lccNumber, bool toSite,
                             const DateTimestamp &timestamp) override;

    // What the log and the data checks know of the device at a serial address.
    static DeviceDescription describeDevice(const Transponder *transponder, uint8_t address);
    // The same for a device reached over IP, known by its address-and-port text.
    static DeviceDescription describeIpDevice(const Transponder *transponder, const std::string &station);

private:
    // What the log knows of a configured device; the IP texts are left to the caller.
    static DeviceDescription describeSign(const StaticSign *sign);
    // The transponder of the serial line, made (with its LCC) when asked and missing.
    static std::shared_ptr<Transponder> serialSite(bool create);

    Logger *m_logger;
};
