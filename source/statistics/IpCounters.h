#pragma once
#include "core/threads/Lock.h"
#include "statistics/ClassLock.h"
#include "statistics/IpName.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The counters of the statistics class Owner for its IP devices: an Array (with its m_values) for each
// device counted under its address-and-port name, made on its first count, and one more as the total
// over all IP devices. The caller checks the entry.
template <class Owner, class Array> class IpCounters {
public:
    // Adds 1 to the device's entry and to the total; a name that is no IP device reaches the total alone.
    void add(const std::string &name, int entry)
    {
        // The name is parsed outside the lock: the parser keeps no state.
        const bool named = statistics::isIpName(name);
        Lock lock(statistics::classLock<Owner>());
        if (named) {
            std::unique_ptr<Array> &array = m_devices[name];
            if (!array)
                array = std::make_unique<Array>();
            ++array->m_values[entry];
        }
        ++m_total.m_values[entry];
    }

    uint64_t get(const std::string &name, int entry) const
    {
        if (!statistics::isIpName(name))
            return 0;
        Lock lock(statistics::classLock<Owner>());
        auto found = m_devices.find(name);
        return found == m_devices.end() ? 0 : found->second->m_values[entry];
    }

    uint64_t getTotal(int entry) const
    {
        Lock lock(statistics::classLock<Owner>());
        return m_total.m_values[entry];
    }

    // Number of IP devices that have counters of their own.
    std::size_t getDeviceCount() const
    {
        Lock lock(statistics::classLock<Owner>());
        return m_devices.size();
    }

    // The caller holds the class lock, so that all the class's tables clear together.
    void clear()
    {
        m_devices.clear();
        m_total.m_values.fill(0);
    }

private:
    std::map<std::string, std::unique_ptr<Array>> m_devices;
    Array m_total;
};
