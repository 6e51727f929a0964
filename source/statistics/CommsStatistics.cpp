#include "statistics/CommsStatistics.h"

#include "core/threads/Lock.h"
#include "statistics/IpName.h"

namespace {

// Built on first use rather than at start-up, so no start-up order can meet it unbuilt.
CriticalSection &classLock()
{
    static CriticalSection lock;
    return lock;
}

constexpr std::array<const char *, CommsStatistics::EVENT_COUNT> COUNTER_NAMES = {
    "PacketsBroadcast",       "PacketsTxed",
    "PacketsRxedOK",          "PacketsReplyOK",
    "FailuresToReply",        "PacketsWithBadParity",
    "PacketsWithBadChecksum", "PacketsWithFramingErrors",
    "PacketsWithBadData",     "PacketsWithHardwareBreaks",
    "ShortPackets",           "PacketsWithBadControl",
};

bool isEvent(int index)
{
    return index >= 0 && index < CommsStatistics::EVENT_COUNT;
}

// The attempt row that counts attempt n; -1 for no row. Retries are not bounded by the settings, so
// attempts past the table are counted in its last row.
int attemptRowForCount(int n)
{
    if (n < 0)
        return -1;
    return n < CommsStatistics::ATTEMPT_COUNT ? n : CommsStatistics::ATTEMPT_COUNT - 1;
}

bool isAttemptRow(int n)
{
    return n >= 0 && n < CommsStatistics::ATTEMPT_COUNT;
}

template <std::size_t Size>
void addToRows(std::array<std::array<uint64_t, Size>, 256> &rows, uint8_t address, int entry)
{
    if (address != 0)
        ++rows[address][entry];
    ++rows[0][entry];
}

} // namespace

std::string CommsStatistics::getCounterName(int index)
{
    return isEvent(index) ? COUNTER_NAMES[index] : "";
}

CommsStatistics::CommsStatistics()
{
    clear();
}

CommsStatistics::~CommsStatistics() = default;

void CommsStatistics::clear()
{
    m_ipArrays.clear();
    for (auto &row : m_counts)
        row.fill(0);
    for (auto &row : m_messageCounts)
        row.fill(0);
    for (auto &row : m_replyAttemptCounts)
        row.fill(0);
    for (auto &row : m_failureAttemptCounts)
        row.fill(0);
    m_ipTotals.m_values.fill(0);
}

void CommsStatistics::reset()
{
    Lock lock(classLock());
    clear();
}

uint64_t CommsStatistics::getCount(uint8_t address, int index) const
{
    if (!isEvent(index))
        return 0;
    Lock lock(classLock());
    return m_counts[address][index];
}

uint64_t CommsStatistics::getMessageCount(uint8_t address, uint8_t code) const
{
    Lock lock(classLock());
    return m_messageCounts[address][code];
}

uint64_t CommsStatistics::getReplyAttemptCount(uint8_t address, int n) const
{
    if (!isAttemptRow(n))
        return 0;
    Lock lock(classLock());
    return m_replyAttemptCounts[address][n];
}

uint64_t CommsStatistics::getFailureAttemptCount(uint8_t address, int n) const
{
    if (!isAttemptRow(n))
        return 0;
    Lock lock(classLock());
    return m_failureAttemptCounts[address][n];
}

uint64_t CommsStatistics::getEntry(const std::string &name, int entry) const
{
    if (!statistics::isIpName(name))
        return 0;
    Lock lock(classLock());
    auto found = m_ipArrays.find(name);
    return found == m_ipArrays.end() ? 0 : found->second->m_values[entry];
}

uint64_t CommsStatistics::getCountByName(const std::string &name, int index) const
{
    return isEvent(index) ? getEntry(name, StatsArray::EVENT_OFFSET + index) : 0;
}

uint64_t CommsStatistics::getMessageCountByName(const std::string &name, uint8_t code) const
{
    return getEntry(name, StatsArray::MESSAGE_OFFSET + code);
}

uint64_t CommsStatistics::getReplyAttemptCountByName(const std::string &name, int n) const
{
    return isAttemptRow(n) ? getEntry(name, StatsArray::REPLY_ATTEMPT_OFFSET + n) : 0;
}

uint64_t CommsStatistics::getFailureAttemptCountByName(const std::string &name, int n) const
{
    return isAttemptRow(n) ? getEntry(name, StatsArray::FAILURE_ATTEMPT_OFFSET + n) : 0;
}

uint64_t CommsStatistics::getIpTotal(int index) const
{
    if (!isEvent(index))
        return 0;
    Lock lock(classLock());
    return m_ipTotals.m_values[StatsArray::EVENT_OFFSET + index];
}

uint64_t CommsStatistics::getIpMessageTotal(uint8_t code) const
{
    Lock lock(classLock());
    return m_ipTotals.m_values[StatsArray::MESSAGE_OFFSET + code];
}

uint64_t CommsStatistics::getIpReplyAttemptTotal(int n) const
{
    if (!isAttemptRow(n))
        return 0;
    Lock lock(classLock());
    return m_ipTotals.m_values[StatsArray::REPLY_ATTEMPT_OFFSET + n];
}

uint64_t CommsStatistics::getIpFailureAttemptTotal(int n) const
{
    if (!isAttemptRow(n))
        return 0;
    Lock lock(classLock());
    return m_ipTotals.m_values[StatsArray::FAILURE_ATTEMPT_OFFSET + n];
}

void CommsStatistics::increment(uint8_t address, int index)
{
    if (!isEvent(index))
        return;
    Lock lock(classLock());
    addToRows(m_counts, address, index);
}

void CommsStatistics::incrementMessage(uint8_t address, uint8_t code)
{
    Lock lock(classLock());
    addToRows(m_messageCounts, address, code);
}

void CommsStatistics::incrementReplyAttempt(uint8_t address, int n)
{
    const int row = attemptRowForCount(n);
    if (row < 0)
        return;
    Lock lock(classLock());
    addToRows(m_replyAttemptCounts, address, row);
}

void CommsStatistics::incrementFailureAttempt(uint8_t address, int n)
{
    const int row = attemptRowForCount(n);
    if (row < 0)
        return;
    Lock lock(classLock());
    addToRows(m_failureAttemptCounts, address, row);
}

void CommsStatistics::incrementEntry(const std::string &name, int entry)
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

void CommsStatistics::incrementByName(const std::string &name, int index)
{
    if (isEvent(index))
        incrementEntry(name, StatsArray::EVENT_OFFSET + index);
}

void CommsStatistics::incrementMessageByName(const std::string &name, uint8_t code)
{
    incrementEntry(name, StatsArray::MESSAGE_OFFSET + code);
}

void CommsStatistics::incrementReplyAttemptByName(const std::string &name, int n)
{
    const int row = attemptRowForCount(n);
    if (row >= 0)
        incrementEntry(name, StatsArray::REPLY_ATTEMPT_OFFSET + row);
}

void CommsStatistics::incrementFailureAttemptByName(const std::string &name, int n)
{
    const int row = attemptRowForCount(n);
    if (row >= 0)
        incrementEntry(name, StatsArray::FAILURE_ATTEMPT_OFFSET + row);
}

std::size_t CommsStatistics::getIpDeviceCount() const
{
    Lock lock(classLock());
    return m_ipArrays.size();
}
