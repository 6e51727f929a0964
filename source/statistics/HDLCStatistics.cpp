/*
 * Forwards HDLC line-event and per-CI message counts to two CounterRows tables.
 */
#include "statistics/HDLCStatistics.h"

#include "core/threads/Lock.h"

HDLCStatistics::HDLCStatistics() = default;

HDLCStatistics::~HDLCStatistics() = default;

// Takes no lock; the caller must hold the class lock, as reset does, so both tables clear
// together.
void HDLCStatistics::clear()
{
    m_counts.clear();
    m_messageCounts.clear();
}

void HDLCStatistics::reset()
{
    Lock lock(statistics::classLock<HDLCStatistics>());
    clear();
}

void HDLCStatistics::increment(uint8_t address, int code)
{
    m_counts.add(address, code);
}

void HDLCStatistics::incrementMessage(uint8_t address, uint8_t ci)
{
    // The full 0 to 255 CI range fits the 256-entry message table.
    m_messageCounts.add(address, ci);
}

uint64_t HDLCStatistics::getCount(uint8_t address, int code) const
{
    return m_counts.get(address, code);
}

uint64_t HDLCStatistics::getMessageCount(uint8_t address, uint8_t ci) const
{
    return m_messageCounts.get(address, ci);
}

// Row 0 holds the totals over all addresses, so the total is address 0's count.
uint64_t HDLCStatistics::getTotal(int code) const
{
    return getCount(0, code);
}
