/*
 * Forwards transponder fault counts to one CounterRows table; reset clears it under the class
 * lock.
 */
#include "statistics/TPRStatistics.h"

#include "core/threads/Lock.h"

TPRStatistics::TPRStatistics() = default;

TPRStatistics::~TPRStatistics() = default;

// Takes no lock itself; the caller must hold the class lock, as reset does.
void TPRStatistics::clear()
{
    m_counts.clear();
}

void TPRStatistics::reset()
{
    Lock lock(statistics::classLock<TPRStatistics>());
    clear();
}

void TPRStatistics::increment(uint8_t address, int index)
{
    m_counts.add(address, index);
}

uint64_t TPRStatistics::getCount(uint8_t address, int index) const
{
    return m_counts.get(address, index);
}
