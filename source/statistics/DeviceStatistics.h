#pragma once
#include "core/base/Singleton.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"
#include "statistics/IpName.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Fault counters of the devices of one kind: N counters and A per-aspect counters per RS485 address
// (row 0 the total over all addresses), per IP device (by its address-and-port name) and as a total
// over all IP devices. The device kinds differ only in their counter tables, so one implementation
// serves them all; Kind gives COUNTER_NAMES and is the process-wide singleton.
//
// Counter indices and aspects are checked: the aspect comes from device replies (an aspect number, or
// a standard aspect code minus 1 that wraps for code 0) and may lie past the table. Such an increment
// counts nothing and such a read gives 0, so no other counter is ever touched.
template <class Kind, int N, int A> class DeviceStatistics : public Singleton<Kind> {
public:
    static constexpr int COUNTER_COUNT = N;
    static constexpr int ASPECT_COUNT = A;
    static constexpr int ROW_COUNT = 256;

    // The counters of one IP device: entries 0..N-1 the counters, N + aspect the per-aspect ones.
    class StatsArray {
    public:
        std::array<uint64_t, N + A> m_values{};
    };

    // The name scripts print for counter `index`; the empty text past the table.
    static std::string getCounterName(int index)
    {
        return isCounter(index) ? Kind::COUNTER_NAMES[index] : "";
    }

    static constexpr bool isCounter(int index) { return index >= 0 && index < N; }
    static constexpr bool isAspect(int aspect) { return aspect >= 0 && aspect < A; }

    virtual ~DeviceStatistics() = default;

    void reset()
    {
        Lock lock(classLock());
        clear();
    }

    uint64_t getCount(uint8_t address, int index) const
    {
        if (!isCounter(index))
            return 0;
        Lock lock(classLock());
        return m_counts[address][index];
    }

    uint64_t getCountByName(const std::string &name, int index) const
    {
        return isCounter(index) ? getEntry(name, index) : 0;
    }

    uint64_t getIpTotal(int index) const
    {
        if (!isCounter(index))
            return 0;
        Lock lock(classLock());
        return m_ipTotals.m_values[index];
    }

    void increment(uint8_t address, int index)
    {
        if (!isCounter(index))
            return;
        Lock lock(classLock());
        if (address != 0)
            ++m_counts[address][index];
        ++m_counts[0][index];
    }

    void incrementByName(const std::string &name, int index)
    {
        if (isCounter(index))
            incrementEntry(name, index);
    }

    uint64_t getAspectCount(uint8_t address, int aspect) const requires(A > 0)
    {
        if (!isAspect(aspect))
            return 0;
        Lock lock(classLock());
        return m_aspectCounts[address][aspect];
    }

    uint64_t getAspectCountByName(const std::string &name, int aspect) const requires(A > 0)
    {
        return isAspect(aspect) ? getEntry(name, N + aspect) : 0;
    }

    uint64_t getIpAspectTotal(int aspect) const requires(A > 0)
    {
        if (!isAspect(aspect))
            return 0;
        Lock lock(classLock());
        return m_ipTotals.m_values[N + aspect];
    }

    void incrementAspect(uint8_t address, int aspect) requires(A > 0)
    {
        if (!isAspect(aspect)) {
            traceDroppedAspect(aspect);
            return;
        }
        Lock lock(classLock());
        if (address != 0)
            ++m_aspectCounts[address][aspect];
        ++m_aspectCounts[0][aspect];
    }

    void incrementAspectByName(const std::string &name, int aspect) requires(A > 0)
    {
        if (isAspect(aspect))
            incrementEntry(name, N + aspect);
        else
            traceDroppedAspect(aspect);
    }

    // Number of IP devices that have counters of their own.
    std::size_t getIpDeviceCount() const
    {
        Lock lock(classLock());
        return m_ipArrays.size();
    }

protected:
    DeviceStatistics() { clear(); }

private:
    DeviceStatistics(const DeviceStatistics &) = delete;
    DeviceStatistics &operator=(const DeviceStatistics &) = delete;

    // Built on first use rather than at start-up, so no start-up order can meet it unbuilt.
    static CriticalSection &classLock()
    {
        static CriticalSection lock;
        return lock;
    }

    // Outside the class lock: the trace takes a lock of its own.
    static void traceDroppedAspect(int aspect)
    {
        platform::tracef("Statistics: aspect %d outside 0..%d not counted", aspect, A - 1);
    }

    void clear()
    {
        m_ipArrays.clear();
        for (auto &row : m_counts)
            row.fill(0);
        for (auto &row : m_aspectCounts)
            row.fill(0);
        m_ipTotals.m_values.fill(0);
    }

    uint64_t getEntry(const std::string &name, int entry) const
    {
        if (!statistics::isIpName(name))
            return 0;
        Lock lock(classLock());
        auto found = m_ipArrays.find(name);
        return found == m_ipArrays.end() ? 0 : found->second->m_values[entry];
    }

    void incrementEntry(const std::string &name, int entry)
    {
        // The name is parsed outside the lock: the parser keeps no state.
        const bool named = statistics::isIpName(name);
        Lock lock(classLock());
        if (named) {
            std::unique_ptr<StatsArray> &array = m_ipArrays[name];
            if (!array)
                array = std::make_unique<StatsArray>();
            ++array->m_values[entry];
        }
        ++m_ipTotals.m_values[entry];
    }

    std::map<std::string, std::unique_ptr<StatsArray>> m_ipArrays;
    std::array<std::array<uint64_t, N>, ROW_COUNT> m_counts;
    std::array<std::array<uint64_t, A>, ROW_COUNT> m_aspectCounts;
    StatsArray m_ipTotals;
};
