#pragma once
#include "core/base/Singleton.h"
#include "statistics/ClassLock.h"
#include "statistics/CounterRows.h"
#include "statistics/IpCounters.h"

#include <array>
#include <cstdint>
#include <string>

// Link traffic counters, per RS485 address (row 0 the total over all addresses) and per IP device
// (by its address-and-port name, with a total over all IP devices). Process-wide singleton; every
// operation that reads or changes counters takes the class lock for its whole duration.
class CommsStatistics : public Singleton<CommsStatistics> {
public:
    // Event counters. A frame received counts PacketsRxedOK before its checks and then at most one of
    // the error events; FailuresToReply counts an exchange once, when its last attempt went unanswered.
    enum Event : int {
        PacketsBroadcast = 0,
        PacketsTxed = 1,
        PacketsRxedOK = 2,
        PacketsReplyOK = 3,
        FailuresToReply = 4,
        PacketsWithBadParity = 5,
        PacketsWithBadChecksum = 6,
        PacketsWithFramingErrors = 7,
        PacketsWithBadData = 8,
        PacketsWithHardwareBreaks = 9,
        ShortPackets = 10,
        PacketsWithBadControl = 11,
    };

    static constexpr int eventCount = 12;
    static constexpr int messageCount = 256;
    // The attempt rows count, per exchange that ended, the attempt n that ended it (0 = the first
    // transmission, 1 = the first retry). Retries are not bounded by the settings, so an exchange can
    // end past the last row: it is counted in the last row ("20th attempt or later").
    static constexpr int attemptCount = 20;
    static constexpr int rowCount = statistics::rowCount;

    // The counters of one IP device, or the totals over all IP devices.
    class StatsArray {
    public:
        static constexpr int eventOffset = 0;
        static constexpr int messageOffset = eventOffset + eventCount;
        static constexpr int replyAttemptOffset = messageOffset + messageCount;
        static constexpr int failureAttemptOffset = replyAttemptOffset + attemptCount;
        static constexpr int valueCount = failureAttemptOffset + attemptCount;

        std::array<uint64_t, valueCount> m_values{};
    };

    // Names of the event counters as scripts print them; the empty text past the table.
    static std::string getCounterName(int index);

    virtual ~CommsStatistics();

    void reset();

    uint64_t getCount(uint8_t address, int index) const;
    uint64_t getMessageCount(uint8_t address, uint8_t code) const;
    uint64_t getReplyAttemptCount(uint8_t address, int n) const;
    uint64_t getFailureAttemptCount(uint8_t address, int n) const;

    uint64_t getCountByName(const std::string &name, int index) const;
    uint64_t getMessageCountByName(const std::string &name, uint8_t code) const;
    uint64_t getReplyAttemptCountByName(const std::string &name, int n) const;
    uint64_t getFailureAttemptCountByName(const std::string &name, int n) const;

    uint64_t getIpTotal(int index) const;
    uint64_t getIpMessageTotal(uint8_t code) const;
    uint64_t getIpReplyAttemptTotal(int n) const;
    uint64_t getIpFailureAttemptTotal(int n) const;

    void increment(uint8_t address, int index);
    void incrementMessage(uint8_t address, uint8_t code);
    void incrementReplyAttempt(uint8_t address, int n);
    void incrementFailureAttempt(uint8_t address, int n);

    void incrementByName(const std::string &name, int index);
    void incrementMessageByName(const std::string &name, uint8_t code);
    void incrementReplyAttemptByName(const std::string &name, int n);
    void incrementFailureAttemptByName(const std::string &name, int n);

    // Number of IP devices that have counters of their own.
    std::size_t getIpDeviceCount() const;

private:
    friend class Singleton<CommsStatistics>;
    CommsStatistics();
    CommsStatistics(const CommsStatistics &) = delete;
    CommsStatistics &operator=(const CommsStatistics &) = delete;

    using EventRows = CounterRows<CommsStatistics, eventCount>;
    using AttemptRows = CounterRows<CommsStatistics, attemptCount>;

    void clear();

    IpCounters<CommsStatistics, StatsArray> m_ipCounts;
    EventRows m_counts;
    CounterRows<CommsStatistics, messageCount> m_messageCounts;
    AttemptRows m_replyAttemptCounts;
    AttemptRows m_failureAttemptCounts;
};
