#include "statistics/TPRStatistics.h"

#include "core/threads/Lock.h"

namespace {

// Built on first use rather than at start-up, so no start-up order can meet it unbuilt.
CriticalSection &classLock()
{
    static CriticalSection lock;
    return lock;
}

bool isCounter(int index)
{
    return index >= 0 && index < TPRStatistics::COUNTER_COUNT;
}

} // namespace

TPRStatistics::TPRStatistics()
{
    clear();
}

TPRStatistics::~TPRStatistics() = default;

void TPRStatistics::clear()
{
    for (auto &row : m_counts)
        row.fill(0);
}

void TPRStatistics::reset()
{
    Lock lock(classLock());
    clear();
}

void TPRStatistics::increment(uint8_t address, int index)
{
    if (!isCounter(index))
        return;
    Lock lock(classLock());
    if (address != 0)
        ++m_counts[address][index];
    ++m_counts[0][index];
}

uint64_t TPRStatistics::getCount(uint8_t address, int index) const
{
    if (!isCounter(index))
        return 0;
    Lock lock(classLock());
    return m_counts[address][index];
}
