#include "comms/hdlc/SlaveLookup.h"

#include "comms/hdlc/SecondaryStation.h"

SlaveLookup::SlaveLookup() = default;

SlaveLookup::~SlaveLookup() = default;

void SlaveLookup::createStations(TPRProcessor *processor)
{
    for (int address = 0; address < stationCount; ++address)
        m_stations[address] = std::make_unique<SecondaryStation>(static_cast<uint8_t>(address), processor);
}

void SlaveLookup::enable(uint8_t address)
{
    if (m_enabled[address])
        return;
    m_enabled[address] = 1;
    if (m_stations[address])
        m_stations[address]->reset();
    ++m_enabledCount;
}

void SlaveLookup::enableList(const int32_t *addresses, int count)
{
    for (int i = 0; addresses && i < count; ++i)
        enable(static_cast<uint8_t>(addresses[i] & 0xFF));
}

void SlaveLookup::disable(uint8_t address)
{
    if (!m_enabled[address])
        return;
    m_enabled[address] = 0;
    if (--m_enabledCount == 0)
        m_cursor = cursorAtRest;
}

void SlaveLookup::disableAll()
{
    for (int address = 0; address < stationCount; ++address)
        disable(static_cast<uint8_t>(address));
}

void SlaveLookup::connectAll()
{
    for (auto &station : m_stations) {
        if (station)
            station->connect();
    }
}

void SlaveLookup::resetAll()
{
    for (auto &station : m_stations) {
        if (station)
            station->reset();
    }
}

SecondaryStation *SlaveLookup::next()
{
    uint8_t address = m_cursor;
    for (int tried = 0; tried < stationCount; ++tried) {
        ++address; // wraps from 255 to 0
        if (m_enabled[address] && m_stations[address]) {
            m_cursor = address;
            return m_stations[address].get();
        }
    }
    return nullptr;
}

SecondaryStation *SlaveLookup::getEnabledStation(uint8_t address) const
{
    return m_enabled[address] ? m_stations[address].get() : nullptr;
}

SecondaryStation *SlaveLookup::getStation(uint8_t address) const
{
    return m_stations[address].get();
}
