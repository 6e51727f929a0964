/*
 * Keeps the link traffic counters: per-address tables in CounterRows, and one StatsArray per IP
 * name in which events, message codes, reply attempts and failure attempts sit at fixed offsets.
 * Each table takes the class lock for its own read or add. reset holds that lock across clear so
 * that all the tables empty together. Indices are range-checked before any offset is added, so a
 * bad index never lands in a neighbouring block.
 */
#include "statistics/CommsStatistics.h"

#include "core/threads/Lock.h"

namespace {

// Indexed by Event value, so the order must follow the enum's numbering.
constexpr std::array<const char *, CommsStatistics::eventCount> counterNames = {
    "PacketsBroadcast",       "PacketsTxed",
    "PacketsRxedOK",          "PacketsReplyOK",
    "FailuresToReply",        "PacketsWithBadParity",
    "PacketsWithBadChecksum", "PacketsWithFramingErrors",
    "PacketsWithBadData",     "PacketsWithHardwareBreaks",
    "ShortPackets",           "PacketsWithBadControl",
};

// The attempt row that counts attempt n; -1 for no row. Retries are not bounded by the settings, so
// attempts past the table are counted in its last row.
int attemptRowForCount(int n)
{
    if (n < 0)
        return -1;
    // For example n = 3 gives row 3, and n = 25 gives row 19, the last row.
    return n < CommsStatistics::attemptCount ? n : CommsStatistics::attemptCount - 1;
}

} // namespace

std::string CommsStatistics::getCounterName(int index)
{
    // Out-of-range indices give the empty text rather than reading past the table.
    return EventRows::holds(index) ? counterNames[index] : "";
}

CommsStatistics::CommsStatistics() = default;

CommsStatistics::~CommsStatistics() = default;

// Takes no lock itself; reset is the caller that holds it.
void CommsStatistics::clear()
{
    m_ipCounts.clear();
    m_counts.clear();
    m_messageCounts.clear();
    m_replyAttemptCounts.clear();
    m_failureAttemptCounts.clear();
}

void CommsStatistics::reset()
{
    Lock lock(statistics::classLock<CommsStatistics>());
    clear();
}

uint64_t CommsStatistics::getCount(uint8_t address, int index) const
{
    return m_counts.get(address, index);
}

uint64_t CommsStatistics::getMessageCount(uint8_t address, uint8_t code) const
{
    return m_messageCounts.get(address, code);
}

// Reads row n as given; only the increments fold late attempts into the last row.
uint64_t CommsStatistics::getReplyAttemptCount(uint8_t address, int n) const
{
    return m_replyAttemptCounts.get(address, n);
}

uint64_t CommsStatistics::getFailureAttemptCount(uint8_t address, int n) const
{
    return m_failureAttemptCounts.get(address, n);
}

uint64_t CommsStatistics::getCountByName(const std::string &name, int index) const
{
    // The IP offsets are eventOffset 0, messageOffset 12, replyAttemptOffset 268,
    // failureAttemptOffset 288 and 308 values in all. Without the check, event index 12 would read
    // message code 0.
    return EventRows::holds(index) ? m_ipCounts.get(name, StatsArray::eventOffset + index) : 0;
}

uint64_t CommsStatistics::getMessageCountByName(const std::string &name, uint8_t code) const
{
    // A uint8_t code always falls inside the 256 message entries, so no check is needed.
    return m_ipCounts.get(name, StatsArray::messageOffset + code);
}

uint64_t CommsStatistics::getReplyAttemptCountByName(const std::string &name, int n) const
{
    return AttemptRows::holds(n) ? m_ipCounts.get(name, StatsArray::replyAttemptOffset + n) : 0;
}

uint64_t CommsStatistics::getFailureAttemptCountByName(const std::string &name, int n) const
{
    return AttemptRows::holds(n) ? m_ipCounts.get(name, StatsArray::failureAttemptOffset + n) : 0;
}

uint64_t CommsStatistics::getIpTotal(int index) const
{
    return EventRows::holds(index) ? m_ipCounts.getTotal(StatsArray::eventOffset + index) : 0;
}

uint64_t CommsStatistics::getIpMessageTotal(uint8_t code) const
{
    return m_ipCounts.getTotal(StatsArray::messageOffset + code);
}

uint64_t CommsStatistics::getIpReplyAttemptTotal(int n) const
{
    return AttemptRows::holds(n) ? m_ipCounts.getTotal(StatsArray::replyAttemptOffset + n) : 0;
}

uint64_t CommsStatistics::getIpFailureAttemptTotal(int n) const
{
    return AttemptRows::holds(n) ? m_ipCounts.getTotal(StatsArray::failureAttemptOffset + n) : 0;
}

void CommsStatistics::increment(uint8_t address, int index)
{
    m_counts.add(address, index);
}

void CommsStatistics::incrementMessage(uint8_t address, uint8_t code)
{
    m_messageCounts.add(address, code);
}

void CommsStatistics::incrementReplyAttempt(uint8_t address, int n)
{
    // Row -1 for a negative n is rejected by CounterRows::add.
    m_replyAttemptCounts.add(address, attemptRowForCount(n));
}

void CommsStatistics::incrementFailureAttempt(uint8_t address, int n)
{
    m_failureAttemptCounts.add(address, attemptRowForCount(n));
}

void CommsStatistics::incrementByName(const std::string &name, int index)
{
    if (EventRows::holds(index))
        m_ipCounts.add(name, StatsArray::eventOffset + index);
}

void CommsStatistics::incrementMessageByName(const std::string &name, uint8_t code)
{
    m_ipCounts.add(name, StatsArray::messageOffset + code);
}

void CommsStatistics::incrementReplyAttemptByName(const std::string &name, int n)
{
    // The explicit check matters here: row -1 plus offset 268 gives entry 267, the count for
    // message code 255.
    const int row = attemptRowForCount(n);
    if (row >= 0)
        m_ipCounts.add(name, StatsArray::replyAttemptOffset + row);
}

void CommsStatistics::incrementFailureAttemptByName(const std::string &name, int n)
{
    const int row = attemptRowForCount(n);
    if (row >= 0)
        m_ipCounts.add(name, StatsArray::failureAttemptOffset + row);
}

std::size_t CommsStatistics::getIpDeviceCount() const
{
    // Counts the names that have their own StatsArray; the totals are not one of them.
    return m_ipCounts.getDeviceCount();
}
