#include "statistics/HDLCStatistics.h"

#include "core/threads/Lock.h"

namespace {

// Built on first use rather than at start-up, so no start-up order can meet it unbuilt.
CriticalSection &classLock()
{
    static CriticalSection lock;
    return lock;
}

bool isLineCode(int code)
{
    return code >= 0 && code < HDLCStatistics::LINE_COUNT;
}

} // namespace

HDLCStatistics::HDLCStatistics()
{
    clear();
}

HDLCStatistics::~HDLCStatistics() = default;

void HDLCStatistics::clear()
{
    for (auto &row : m_counts)
        row.fill(0);
    for (auto &row : m_messageCounts)
        row.fill(0);
}

void HDLCStatistics::reset()
{
    Lock lock(classLock());
    clear();
}

void HDLCStatistics::increment(uint8_t address, int code)
{
    if (!isLineCode(code))
        return;
    Lock lock(classLock());
    if (address != 0)
        ++m_counts[address][code];
    ++m_counts[0][code];
}

void HDLCStatistics::incrementMessage(uint8_t address, uint8_t ci)
{
    Lock lock(classLock());
    if (address != 0)
        ++m_messageCounts[address][ci];
    ++m_messageCounts[0][ci];
}

uint64_t HDLCStatistics::getCount(uint8_t address, int code) const
{
    if (!isLineCode(code))
        return 0;
    Lock lock(classLock());
    return m_counts[address][code];
}

uint64_t HDLCStatistics::getMessageCount(uint8_t address, uint8_t ci) const
{
    Lock lock(classLock());
    return m_messageCounts[address][ci];
}

uint64_t HDLCStatistics::getTotal(int code) const
{
    return getCount(0, code);
}
