#include "devices/DynamicSign.h"

#include "configuration/Transponder.h"
#include "core/ConfigurationManager.h"
#include "core/Lock.h"
#include "core/Signaller.h"
#include "core/Utilities.h"
#include "devices/Result.h"
#include "devices/StaticSign.h"

DynamicSign::DynamicSign(Transponder *transponder, uint8_t address, bool connected, bool responding)
    : m_address(address), m_name(UNKNOWN_NAME), m_transponder(transponder),
      m_catalogue(ConfigurationManager::getInstance()), m_signaller(Signaller::getInstance()),
      m_connected(connected ? 1 : 0), m_responding(responding ? 1 : 0)
{
}

DynamicSign::DynamicSign(Transponder *transponder, const std::string &name, bool connected, bool responding)
    : m_address(0), m_name(name), m_transponder(transponder),
      m_catalogue(ConfigurationManager::getInstance()), m_signaller(Signaller::getInstance()),
      m_connected(connected ? 1 : 0), m_responding(responding ? 1 : 0)
{
}

DynamicSign::~DynamicSign() = default;

uint8_t DynamicSign::getTransponderAddress() const
{
    return m_transponder != nullptr ? m_transponder->getAddress() : 0;
}

void DynamicSign::setConnected(bool connected)
{
    Lock lock(m_lock);
    m_connected = connected ? 1 : 0;
}

bool DynamicSign::isConnected() const
{
    Lock lock(m_lock);
    return m_connected != 0;
}

void DynamicSign::setResponding(bool responding)
{
    Lock lock(m_lock);
    m_responding = responding ? 1 : 0;
}

bool DynamicSign::isResponding() const
{
    Lock lock(m_lock);
    return m_responding != 0;
}

const StaticSign *DynamicSign::findStaticSign(bool (*accept)(const StaticSign *)) const
{
    if (m_transponder == nullptr)
        return nullptr;
    const StaticSign *sign = m_transponder->getStaticSign(m_address);
    if (sign != nullptr && accept(sign))
        return sign;
    sign = m_transponder->getStaticSignByName(m_name);
    if (sign != nullptr && accept(sign))
        return sign;
    return nullptr;
}

void DynamicSign::notify(bool ip, uint8_t address, int controlCode) const
{
    if (ip)
        m_signaller->signalIpDeviceUpdate(m_name, controlCode);
    else
        m_signaller->signalDeviceUpdate(address, controlCode);
}

bool DynamicSign::isComplementOf(const std::string &ackPayload, const std::string &commandPayload)
{
    if (ackPayload.size() > commandPayload.size())
        return false;
    for (std::size_t i = 0; i < ackPayload.size(); ++i)
        if (static_cast<uint8_t>(~static_cast<uint8_t>(ackPayload[i])) !=
            static_cast<uint8_t>(commandPayload[i]))
            return false;
    return true;
}

int DynamicSign::deviceModificationText(bool valid, uint8_t softwareModification, uint8_t storesType,
                                        std::string &softwareText, std::string &storesText)
{
    softwareText = "Software Modification: ";
    storesText = "Stores Type Number: ";
    if (!valid) {
        softwareText += "Unknown";
        storesText += "Unknown";
        return RESULT_NOT_AVAILABLE;
    }
    softwareText += toHex2(softwareModification) + "H";
    storesText += toHex2(storesType) + "H";
    return RESULT_NO_FAILURE;
}
