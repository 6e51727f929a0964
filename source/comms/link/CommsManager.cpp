/*
 * Implements the manager base's link to its driver. Sends hand the manager's own packet to the
 * driver and are skipped while no driver is set. Retries and settings calls run under
 * m_managerLock. The driver's callbacks reach this manager only after attachToDriver.
 */
#include "comms/link/CommsManager.h"

#include "comms/link/CommsDriver.h"
#include "comms/codec/Rs485Encoder.h"
#include "core/threads/Lock.h"

namespace {
// The address text of a serial send: the frame's first byte is the address.
constexpr const char *unknownAddressText = "UNKNOWN";
} // namespace

CommsManager::CommsManager(CommsDriver *driver, LinkType linkType) : m_driver(driver), m_linkType(linkType)
{
    // Only RS485 and IP links get an encoder writing into m_packet; other link types leave it
    // null.
    if (linkType == ltRS485 || linkType == ltIP)
        m_encoder = std::make_unique<Rs485Encoder>(&m_packet);
}

CommsManager::~CommsManager() = default;

void CommsManager::advance() {}

void CommsManager::attachToDriver()
{
    if (m_driver)
        m_driver->setListener(this);
}

void CommsManager::sendPacket(bool expectReply)
{
    // Without an explicit address, the text "UNKNOWN" goes to the driver.
    if (m_driver)
        m_driver->send(m_packet, expectReply, unknownAddressText);
}

void CommsManager::sendPacketTo(bool expectReply, const std::string &addressText)
{
    if (m_driver)
        m_driver->send(m_packet, expectReply, addressText);
}

void CommsManager::sendBroadcast()
{
    // Manager broadcasts always go out with silent set to true.
    if (m_driver)
        m_driver->sendBroadcast(m_packet, true);
}

void CommsManager::sendBroadcastTo(const std::string &addressText)
{
    if (m_driver)
        m_driver->sendBroadcastTo(m_packet, addressText);
}

void CommsManager::setAutoStep(bool autoStep)
{
    Lock lock(m_managerLock);
    m_autoStep = autoStep;
}

bool CommsManager::isAutoStep()
{
    Lock lock(m_managerLock);
    return m_autoStep;
}

void CommsManager::setRetries(int retries)
{
    Lock lock(m_managerLock);
    if (m_driver)
        m_driver->setRetries(retries);
}

uint64_t CommsManager::applyDriverSettings()
{
    // The driver call is made while the manager lock is held, which the lock order stated for
    // CommsDriver allows.
    Lock lock(m_managerLock);
    return m_driver ? m_driver->applySettingsAndSignal() : 0;
}
