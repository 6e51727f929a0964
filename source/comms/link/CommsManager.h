#pragma once
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"
#include "core/log/LinkType.h"

#include <cstdint>
#include <memory>
#include <string>

class CommsDriver;
class Rs485Encoder;

// The base of the mode managers. It sends through a driver (not owned, may be none), writes its
// messages with its own encoder into its own packet, and receives the driver's callbacks, all of
// which run on the driver's thread with no driver lock held.
class CommsManager {
public:
    CommsManager(CommsDriver *driver, LinkType linkType);
    virtual ~CommsManager();
    CommsManager(const CommsManager &) = delete;
    CommsManager &operator=(const CommsManager &) = delete;

    virtual void abort() = 0;
    virtual void advance();
    virtual void onBroadcastSent() = 0;
    virtual void onReplyFailed() = 0;
    virtual void onUnsolicitedMessage(const DataPacket &packet) = 0;
    virtual void onReplyReceived(const DataPacket &packet) = 0;
    virtual void onTimerExpired() = 0;
    virtual void onPacketSent() = 0;

    // Makes this manager its driver's listener.
    void attachToDriver();
    // The manager's packet to the driver; the driver copies it and returns at once.
    void sendPacket(bool expectReply);
    void sendPacketTo(bool expectReply, const std::string &addressText);
    void sendBroadcast();
    void sendBroadcastTo(const std::string &addressText);

    void setAutoStep(bool autoStep);
    bool isAutoStep();
    void setRetries(int retries);
    // Asks the driver to apply the settings and signal the main event; the generation to wait for
    // there (0 when there is nothing to wait for).
    uint64_t applyDriverSettings();

    LinkType getLinkType() const { return m_linkType; }
    CommsDriver *getDriver() const { return m_driver; }

protected:
    void setDriverPointer(CommsDriver *driver) { m_driver = driver; }
    Rs485Encoder *getEncoder() const { return m_encoder.get(); }
    DataPacket &getPacket() { return m_packet; }

    CommsDriver *m_driver;
    // Writes into m_packet; none for the links that have no five-byte messages.
    std::unique_ptr<Rs485Encoder> m_encoder;
    DataPacket m_packet;
    CriticalSection m_managerLock;
    bool m_autoStep = true;
    LinkType m_linkType;
};
