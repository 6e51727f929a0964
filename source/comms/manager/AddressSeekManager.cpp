/*
 * Steps a Status Request through the RS485 addresses one at a time. start sends the first request,
 * and each onReplyFailed callback from the driver moves to the next address, wrapping from
 * lastAddress to firstAddress, until the start address comes round again or a reply arrives.
 * m_seekLock guards the start, current and stop fields, which the callers of start and abort share
 * with the driver's callbacks. abort only sets m_stop, and the next failed reply turns that into
 * the aborted signal.
 */
#include "comms/manager/AddressSeekManager.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/Rs485Encoder.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"

AddressSeekManager::AddressSeekManager(CommsDriver *driver, LinkType linkType)
    : CommsManager(driver, linkType)
{
}

AddressSeekManager::~AddressSeekManager() = default;

void AddressSeekManager::setDriver(CommsDriver *driver)
{
    Lock lock(m_seekLock);
    setDriverPointer(driver);
}

void AddressSeekManager::start(uint8_t address)
{
    Lock lock(m_seekLock);
    if (address == nmcs2BroadcastAddress)
        address = firstAddress;
    // Clearing the flag here lets a new seek run after an earlier abort.
    m_stop = false;
    m_startAddress = address;
    m_currentAddress = address;
    sendStatusRequest(address);
}

void AddressSeekManager::sendStatusRequest(uint8_t address)
{
    if (m_encoder)
        m_encoder->encodeStatusRequest(address);
    sendPacket(true);
}

void AddressSeekManager::abort()
{
    Lock lock(m_seekLock);
    m_stop = true;
}

void AddressSeekManager::onBroadcastSent() {}

void AddressSeekManager::onReplyFailed()
{
    Lock lock(m_seekLock);
    if (m_stop) {
        Signaller::getInstance()->signalSeekAborted();
        return;
    }
    const uint8_t current = m_currentAddress;
    // For example, current 7 gives 8, and current 254 gives 1.
    const uint8_t next = current == lastAddress ? firstAddress : static_cast<uint8_t>(current + 1);
    m_currentAddress = next;
    // A seek that began at 0 has come round when it wraps: 1 was the address after its start.
    const bool cameRound = next == m_startAddress || (m_startAddress == 0 && current == lastAddress);
    if (cameRound) {
        Signaller::getInstance()->signalSeekFailed();
        return;
    }
    sendStatusRequest(next);
}

void AddressSeekManager::onUnsolicitedMessage(const DataPacket &) {}

void AddressSeekManager::onReplyReceived(const DataPacket &)
{
    Lock lock(m_seekLock);
    // Also after a stop: the device answered the request still outstanding, and that is a find.
    Signaller::getInstance()->signalSeekFound(m_currentAddress);
}

void AddressSeekManager::onTimerExpired() {}

void AddressSeekManager::onPacketSent() {}

uint8_t AddressSeekManager::getStartAddress()
{
    Lock lock(m_seekLock);
    return m_startAddress;
}

uint8_t AddressSeekManager::getCurrentAddress()
{
    Lock lock(m_seekLock);
    return m_currentAddress;
}
