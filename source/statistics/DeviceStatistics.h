#pragma once
#include "core/base/Singleton.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"
#include "statistics/ClassLock.h"
#include "statistics/CounterRows.h"
#include "statistics/IpCounters.h"

#include <array>
#include <cstdint>
#include <string>

// Fault counters of the devices of one kind: N counters and A per-aspect counters per RS485 address
// (row 0 the total over all addresses), per IP device (by its address-and-port name) and as a total
// over all IP devices. The device kinds differ only in their counter tables, so one implementation
// serves them all; Kind gives counterNames and is the process-wide singleton.
//
// Counter indices and aspects are checked: the aspect comes from device replies (an aspect number, or
// a standard aspect code minus 1 that wraps for code 0) and may lie past the table. Such an increment
// counts nothing and such a read gives 0, so no other counter is ever touched.
template <class Kind, int N, int A> class DeviceStatistics : public Singleton<Kind> {
public:
    static constexpr int counterCount = N;
    static constexpr int aspectCount = A;
    static constexpr int rowCount = statistics::rowCount;

    // The counters of one IP device: entries 0..N-1 the counters, N + aspect the per-aspect ones.
    class StatsArray {
    public:
        std::array<uint64_t, N + A> m_values{};
    };

    // The name scripts print for counter `index`; the empty text past the table.
    static std::string getCounterName(int index)
    {
        return isCounter(index) ? Kind::counterNames[index] : "";
    }

    static constexpr bool isCounter(int index) { return CounterRows<Kind, N>::holds(index); }
    static constexpr bool isAspect(int aspect) { return CounterRows<Kind, A>::holds(aspect); }

    virtual ~DeviceStatistics() = default;

    void reset()
    {
        Lock lock(statistics::classLock<Kind>());
        clear();
    }

    uint64_t getCount(uint8_t address, int index) const { return m_counts.get(address, index); }

    uint64_t getCountByName(const std::string &name, int index) const
    {
        return isCounter(index) ? m_ipCounts.get(name, index) : 0;
    }

    uint64_t getIpTotal(int index) const { return isCounter(index) ? m_ipCounts.getTotal(index) : 0; }

    void increment(uint8_t address, int index) { m_counts.add(address, index); }

    void incrementByName(const std::string &name, int index)
    {
        if (isCounter(index))
            m_ipCounts.add(name, index);
    }

    uint64_t getAspectCount(uint8_t address, int aspect) const requires(A > 0)
    {
        return m_aspectCounts.get(address, aspect);
    }

    uint64_t getAspectCountByName(const std::string &name, int aspect) const requires(A > 0)
    {
        return isAspect(aspect) ? m_ipCounts.get(name, N + aspect) : 0;
    }

    uint64_t getIpAspectTotal(int aspect) const requires(A > 0)
    {
        return isAspect(aspect) ? m_ipCounts.getTotal(N + aspect) : 0;
    }

    void incrementAspect(uint8_t address, int aspect) requires(A > 0)
    {
        if (isAspect(aspect))
            m_aspectCounts.add(address, aspect);
        else
            traceDroppedAspect(aspect);
    }

    void incrementAspectByName(const std::string &name, int aspect) requires(A > 0)
    {
        if (isAspect(aspect))
            m_ipCounts.add(name, N + aspect);
        else
            traceDroppedAspect(aspect);
    }

    // Number of IP devices that have counters of their own.
    std::size_t getIpDeviceCount() const { return m_ipCounts.getDeviceCount(); }

protected:
    DeviceStatistics() = default;

private:
    DeviceStatistics(const DeviceStatistics &) = delete;
    DeviceStatistics &operator=(const DeviceStatistics &) = delete;

    // Outside the class lock: the trace takes a lock of its own.
    static void traceDroppedAspect(int aspect)
    {
        platform::tracef("Statistics: aspect %d outside 0..%d not counted", aspect, A - 1);
    }

    void clear()
    {
        m_ipCounts.clear();
        m_counts.clear();
        m_aspectCounts.clear();
    }

    IpCounters<Kind, StatsArray> m_ipCounts;
    CounterRows<Kind, N> m_counts;
    CounterRows<Kind, A> m_aspectCounts;
};
