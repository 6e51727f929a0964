/*
 * Exercises the CommsStatistics singleton. Each address has a row of serial counters (events,
 * message codes, reply and failure attempts), and row 0 is a total fed by every other address. IP
 * devices are counted by name and have their own totals. The fixture takes the instance in SetUp
 * and destroys it in TearDown, so each test starts with every count at 0. Out-of-range indices,
 * reset, re-creation, the counter names and the table layout are checked too.
 */
#include "statistics/CommsStatistics.h"

#include <gtest/gtest.h>

namespace
{

class CommsStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override { stats = CommsStatistics::getInstance(); }
    void TearDown() override { CommsStatistics::destroyInstance(); }

    // Sum of every serial counter of one row, to show that nothing else moved.
    uint64_t rowSum(uint8_t address) const
    {
        uint64_t sum = 0;
        for (int i = 0; i < CommsStatistics::eventCount; ++i)
            sum += stats->getCount(address, i);
        for (int code = 0; code < CommsStatistics::messageCount; ++code)
            sum += stats->getMessageCount(address, static_cast<uint8_t>(code));
        // Attempts are summed over both tables, reply and failure, at each of the attemptCount
        // positions.
        for (int n = 0; n < CommsStatistics::attemptCount; ++n)
            sum += stats->getReplyAttemptCount(address, n) + stats->getFailureAttemptCount(address, n);
        return sum;
    }

    // Set in SetUp. TearDown destroys what it points to, so it is stale once a test ends.
    CommsStatistics *stats = nullptr;
};

TEST(CommsStatisticsNames, EveryEventCounterHasItsNameAndIndex)
{
    struct Row {
        int index;
        const char *name;
    };
    // Listed in index order. The assertion below ties the count to eventCount, so a counter added
    // without a row stops the test here.
    const Row rows[] = {
        {CommsStatistics::PacketsBroadcast, "PacketsBroadcast"},
        {CommsStatistics::PacketsTxed, "PacketsTxed"},
        {CommsStatistics::PacketsRxedOK, "PacketsRxedOK"},
        {CommsStatistics::PacketsReplyOK, "PacketsReplyOK"},
        {CommsStatistics::FailuresToReply, "FailuresToReply"},
        {CommsStatistics::PacketsWithBadParity, "PacketsWithBadParity"},
        {CommsStatistics::PacketsWithBadChecksum, "PacketsWithBadChecksum"},
        {CommsStatistics::PacketsWithFramingErrors, "PacketsWithFramingErrors"},
        {CommsStatistics::PacketsWithBadData, "PacketsWithBadData"},
        {CommsStatistics::PacketsWithHardwareBreaks, "PacketsWithHardwareBreaks"},
        {CommsStatistics::ShortPackets, "ShortPackets"},
        {CommsStatistics::PacketsWithBadControl, "PacketsWithBadControl"},
    };
    ASSERT_EQ(std::size(rows), static_cast<size_t>(CommsStatistics::eventCount));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].index, static_cast<int>(i));
        EXPECT_EQ(CommsStatistics::getCounterName(rows[i].index), rows[i].name);
    }
    // Index 12 is one past the last counter and -1 is before the first, and both give an empty
    // name.
    EXPECT_EQ(CommsStatistics::getCounterName(12), "");
    EXPECT_EQ(CommsStatistics::getCounterName(-1), "");
    // One row holds 308 values: 12 event counters from 0, 256 message counts from 12, 20 reply
    // attempts from 268 and 20 failure attempts from 288. That makes 288 + 20 = 308.
    EXPECT_EQ(CommsStatistics::StatsArray::valueCount, 308);
    EXPECT_EQ(CommsStatistics::StatsArray::messageOffset, 12);
    EXPECT_EQ(CommsStatistics::StatsArray::replyAttemptOffset, 268);
    EXPECT_EQ(CommsStatistics::StatsArray::failureAttemptOffset, 288);
}

TEST_F(CommsStatisticsTest, AddressRowsAddToRowZeroAndAddressZeroOnlyToTheTotal)
{
    // Address 0 is the total row itself, so incrementing it moves no other row.
    stats->increment(0, CommsStatistics::PacketsReplyOK);
    EXPECT_EQ(stats->getCount(0, CommsStatistics::PacketsReplyOK), 1u);
    for (int address = 1; address < 256; ++address)
        ASSERT_EQ(rowSum(static_cast<uint8_t>(address)), 0u) << address;

    stats->increment(17, CommsStatistics::PacketsReplyOK);
    stats->increment(17, CommsStatistics::PacketsReplyOK);
    EXPECT_EQ(stats->getCount(17, CommsStatistics::PacketsReplyOK), 2u);
    // Row 0 holds its one direct increment plus the two from address 17, so 3 in all.
    EXPECT_EQ(stats->getCount(0, CommsStatistics::PacketsReplyOK), 3u);

    stats->increment(255, CommsStatistics::PacketsBroadcast);
    EXPECT_EQ(stats->getCount(255, CommsStatistics::PacketsBroadcast), 1u);
    EXPECT_EQ(stats->getCount(0, CommsStatistics::PacketsBroadcast), 1u);

    stats->incrementMessage(5, 0x23);
    EXPECT_EQ(stats->getMessageCount(5, 0x23), 1u);
    EXPECT_EQ(stats->getMessageCount(0, 0x23), 1u);
    EXPECT_EQ(stats->getMessageCount(0, 0x22), 0u);
    // 0xFF is a valid message code. rowSum(5) = 2 shows both codes counted once and nothing else
    // in row 5 moved.
    stats->incrementMessage(5, 0xFF);
    EXPECT_EQ(stats->getMessageCount(5, 0xFF), 1u);
    EXPECT_EQ(rowSum(5), 2u);
}

TEST_F(CommsStatisticsTest, EventIndicesOutsideTheTableCountNothing)
{
    stats->increment(9, 12);
    stats->increment(9, -1);
    // A bad index given by name neither counts nor registers the device, so the device count stays
    // 0. Reading index 12 also gives 0.
    stats->incrementByName("10.1.2.3:5000", 12);
    EXPECT_EQ(rowSum(9), 0u);
    EXPECT_EQ(rowSum(0), 0u);
    EXPECT_EQ(stats->getCount(9, 12), 0u);
    EXPECT_EQ(stats->getIpTotal(12), 0u);
    EXPECT_EQ(stats->getIpDeviceCount(), 0u);
}

TEST_F(CommsStatisticsTest, AttemptsPastTheTableAreCountedInItsLastRow)
{
    // n = attempt - 1: 0 is the first transmission, 19 the twentieth.
    const int attempts[] = {0, 19, 20, 25, 255, 1000};
    for (int n : attempts) {
        // 19, 20, 25, 255 and 1000 all land in the last position, 19, giving 5 there, while 0
        // gives 1.
        stats->incrementReplyAttempt(3, n);
        stats->incrementFailureAttempt(4, n);
        stats->incrementReplyAttemptByName("10.0.0.1:1", n);
        stats->incrementFailureAttemptByName("10.0.0.1:1", n);
    }
    // Negative attempts are dropped, not clamped.
    stats->incrementReplyAttempt(3, -1);
    stats->incrementFailureAttemptByName("10.0.0.1:1", -1);

    EXPECT_EQ(stats->getReplyAttemptCount(3, 0), 1u);
    EXPECT_EQ(stats->getReplyAttemptCount(3, 19), 5u);
    // The total row gets the clamped counts too.
    EXPECT_EQ(stats->getReplyAttemptCount(0, 19), 5u);
    EXPECT_EQ(stats->getFailureAttemptCount(4, 19), 5u);
    EXPECT_EQ(stats->getReplyAttemptCount(3, 20), 0u);
    EXPECT_EQ(stats->getFailureAttemptCount(4, -1), 0u);
    // The sum is 1 at position 0 plus 5 at 19, and the -1 left nothing.
    EXPECT_EQ(rowSum(3), 6u);
    EXPECT_EQ(rowSum(4), 6u);

    EXPECT_EQ(stats->getReplyAttemptCountByName("10.0.0.1:1", 19), 5u);
    EXPECT_EQ(stats->getFailureAttemptCountByName("10.0.0.1:1", 19), 5u);
    EXPECT_EQ(stats->getFailureAttemptCountByName("10.0.0.1:1", 0), 1u);
    EXPECT_EQ(stats->getIpReplyAttemptTotal(19), 5u);
    EXPECT_EQ(stats->getIpFailureAttemptTotal(0), 1u);
    EXPECT_EQ(stats->getIpReplyAttemptTotal(20), 0u);
}

TEST_F(CommsStatisticsTest, IpDevicesAreCountedUnderTheirExactName)
{
    // A name that is not an address and port is added to the IP total but never becomes a device,
    // so it cannot be read back by name.
    stats->incrementByName("not an address", CommsStatistics::PacketsTxed);
    EXPECT_EQ(stats->getIpDeviceCount(), 0u);
    EXPECT_EQ(stats->getIpTotal(CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(stats->getCountByName("not an address", CommsStatistics::PacketsTxed), 0u);

    stats->incrementByName("192.168.1.20:5000", CommsStatistics::PacketsTxed);
    stats->incrementMessageByName("192.168.1.20:5000", 0x22);
    EXPECT_EQ(stats->getCountByName("192.168.1.20:5000", CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(stats->getMessageCountByName("192.168.1.20:5000", 0x22), 1u);
    EXPECT_EQ(stats->getIpMessageTotal(0x22), 1u);
    // Names are compared as whole strings, so a different port is another device with nothing
    // counted.
    EXPECT_EQ(stats->getCountByName("192.168.1.20:5001", CommsStatistics::PacketsTxed), 0u);
    EXPECT_EQ(stats->getIpDeviceCount(), 1u);

    // One address written two ways is two devices; serial rows never see IP counts.
    stats->incrementByName("192.168.001.20:5000", CommsStatistics::PacketsTxed);
    EXPECT_EQ(stats->getIpDeviceCount(), 2u);
    EXPECT_EQ(stats->getCountByName("192.168.1.20:5000", CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(stats->getIpTotal(CommsStatistics::PacketsTxed), 3u);
    // IP counts never reach serial row 0.
    EXPECT_EQ(rowSum(0), 0u);
}

TEST_F(CommsStatisticsTest, ResetClearsEveryCounterAndForgetsIpDevices)
{
    stats->increment(17, CommsStatistics::FailuresToReply);
    stats->incrementMessage(17, 0x20);
    stats->incrementReplyAttempt(17, 2);
    stats->incrementFailureAttempt(17, 2);
    stats->incrementByName("10.1.2.3:5000", CommsStatistics::PacketsRxedOK);
    // reset clears the serial rows, the IP totals and the list of IP devices.
    stats->reset();

    EXPECT_EQ(rowSum(17), 0u);
    EXPECT_EQ(rowSum(0), 0u);
    EXPECT_EQ(stats->getIpDeviceCount(), 0u);
    EXPECT_EQ(stats->getIpTotal(CommsStatistics::PacketsRxedOK), 0u);
    EXPECT_EQ(stats->getCountByName("10.1.2.3:5000", CommsStatistics::PacketsRxedOK), 0u);

    stats->incrementByName("10.1.2.3:5000", CommsStatistics::PacketsRxedOK);
    // A device counted again after reset starts from 0, so one increment reads 1.
    EXPECT_EQ(stats->getCountByName("10.1.2.3:5000", CommsStatistics::PacketsRxedOK), 1u);
}

TEST_F(CommsStatisticsTest, DestroyedInstanceIsRecreatedEmpty)
{
    stats->increment(1, CommsStatistics::PacketsTxed);
    // getInstance returns the same object until destroyInstance. After that, a fresh one starts
    // with every count at 0.
    EXPECT_EQ(CommsStatistics::getInstance(), stats);
    CommsStatistics::destroyInstance();
    stats = CommsStatistics::getInstance();
    EXPECT_EQ(stats->getCount(0, CommsStatistics::PacketsTxed), 0u);
}

} // namespace
