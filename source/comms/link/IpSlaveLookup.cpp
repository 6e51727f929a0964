#include "comms/link/IpSlaveLookup.h"

#include "comms/link/IpSecondaryStation.h"
#include "core/threads/Lock.h"

#include <algorithm>
#include <chrono>
#include <thread>

void IpSlaveLookup::setIpProcessor(IpProcessor *processor)
{
    Lock lock(m_lock);
    m_processor = processor;
    m_stations.clear();
}

void IpSlaveLookup::clear()
{
    Lock lock(m_lock);
    m_stations.clear();
}

bool IpSlaveLookup::addStation(const std::string &address, IpSecondaryStation *station)
{
    Lock lock(m_lock);
    if (station)
        m_stations[address] = station;
    return true;
}

bool IpSlaveLookup::addDualStation(const std::string &mainAddress, const std::string &secondAddress,
                                   IpSecondaryStation *station)
{
    Lock lock(m_lock);
    addStation(mainAddress, station);
    addStation(secondAddress, station);
    return true;
}

IpSecondaryStation *IpSlaveLookup::find(const std::string &address)
{
    Lock lock(m_lock);
    auto found = m_stations.find(address);
    return found == m_stations.end() ? nullptr : found->second;
}

void IpSlaveLookup::removeAddress(const std::string &address)
{
    Lock lock(m_lock);
    m_stations.erase(address);
}

void IpSlaveLookup::removeStation(const std::string &address)
{
    Lock lock(m_lock);
    IpSecondaryStation *station = find(address);
    if (station && station->isDual()) {
        m_stations.erase(station->getMainAddress());
        m_stations.erase(station->getSecondAddress());
    } else {
        m_stations.erase(address);
    }
}

std::vector<IpSecondaryStation *> IpSlaveLookup::stations()
{
    Lock lock(m_lock);
    std::vector<IpSecondaryStation *> result;
    for (const auto &[address, station] : m_stations) {
        (void)address;
        if (std::find(result.begin(), result.end(), station) == result.end())
            result.push_back(station);
    }
    return result;
}

void IpSlaveLookup::connectAll()
{
    // A station's connect only asks its thread: nothing here waits on the network.
    for (IpSecondaryStation *station : stations())
        station->connect();
}

void IpSlaveLookup::disconnectAll()
{
    for (IpSecondaryStation *station : stations())
        if (station->isMainConnected())
            station->disconnect();
}

void IpSlaveLookup::startAll()
{
    for (IpSecondaryStation *station : stations())
        station->start(normalPriority);
}

void IpSlaveLookup::stopAll()
{
    const std::vector<IpSecondaryStation *> all = stations();
    for (IpSecondaryStation *station : all)
        station->requestStopAndWake();
    // Waiting for each to end by itself first lets stop() find it ended and return at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs);
    for (IpSecondaryStation *station : all)
        while (station->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    for (IpSecondaryStation *station : all)
        station->stop(stopTimeoutMs);
}

void IpSlaveLookup::applySettingsAll()
{
    for (IpSecondaryStation *station : stations())
        station->applySettingsAndSignal();
}

void IpSlaveLookup::clearStatusRepliesAll()
{
    for (IpSecondaryStation *station : stations())
        station->clearStatusReplies();
}
