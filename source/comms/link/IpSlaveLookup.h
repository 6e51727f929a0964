#pragma once
#include "core/threads/CriticalSection.h"

#include <map>
#include <string>
#include <vector>

class IpProcessor;
class IpSecondaryStation;

// The stations of the current configuration by address text (a dual station under both of its
// addresses). Does not own them. The walks take a copy of the table under the lock and act outside
// it, and nothing they call waits on a connect, so a search never waits on a station.
class IpSlaveLookup {
public:
    IpSlaveLookup() = default;
    virtual ~IpSlaveLookup() = default;
    IpSlaveLookup(const IpSlaveLookup &) = delete;
    IpSlaveLookup &operator=(const IpSlaveLookup &) = delete;

    static constexpr uint32_t stopTimeoutMs = 5000;
    static constexpr int normalPriority = 0;

    void setIpProcessor(IpProcessor *processor);
    void clear();
    bool addStation(const std::string &address, IpSecondaryStation *station);
    bool addDualStation(const std::string &mainAddress, const std::string &secondAddress,
                        IpSecondaryStation *station);
    IpSecondaryStation *find(const std::string &address);
    void removeAddress(const std::string &address);
    void removeStation(const std::string &address);

    void connectAll();
    void disconnectAll();
    void startAll();
    // Every station is asked to stop at once, then each is waited for.
    void stopAll();
    void applySettingsAll();
    void clearStatusRepliesAll();

private:
    // Each station once, in key order of its first entry.
    std::vector<IpSecondaryStation *> stations();

    CriticalSection m_lock;
    std::map<std::string, IpSecondaryStation *> m_stations;
    IpProcessor *m_processor = nullptr;
};
