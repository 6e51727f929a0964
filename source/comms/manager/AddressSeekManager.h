#pragma once
#include "comms/link/CommsManager.h"
#include "core/threads/CriticalSection.h"

#include <cstdint>

class Signaller;

// Finds the RS485 address of a device whose address the engineer does not know: a Status Request
// to one address after the other, rising and wrapping from 254 to 1, until a device answers or
// every address has been tried. The outcome goes to the main window through the Signaller.
//
// start, setDriver and abort run on the GUI thread; the stepping runs on the driver's thread.
class AddressSeekManager : public CommsManager {
public:
    static constexpr uint8_t firstAddress = 1;
    static constexpr uint8_t lastAddress = 254;

    AddressSeekManager(CommsDriver *driver, LinkType linkType);
    ~AddressSeekManager() override;

    void setDriver(CommsDriver *driver);
    // Address 255 (broadcast) is taken as 1.
    void start(uint8_t address);

    // The outstanding request still runs to its end: the seek then ends as aborted, or as found
    // when that request is answered.
    void abort() override;
    void onBroadcastSent() override;
    void onReplyFailed() override;
    void onUnsolicitedMessage(const DataPacket &packet) override;
    void onReplyReceived(const DataPacket &packet) override;
    void onTimerExpired() override;
    void onPacketSent() override;

    uint8_t getStartAddress();
    uint8_t getCurrentAddress();

private:
    // With the seek lock held.
    void sendStatusRequest(uint8_t address);

    CriticalSection m_seekLock;
    uint8_t m_startAddress = 0;
    uint8_t m_currentAddress = 0;
    bool m_stop = false;
};
