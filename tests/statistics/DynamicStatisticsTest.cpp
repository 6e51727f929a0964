/*
 * Checks the DynamicStatistics singleton, whose counters are defined by name at run time and
 * counted per serial address and per IP device name. Each test works on the instance the fixture
 * fetches, and TearDown destroys it, so no test sees definitions, counts or a group name left by
 * another. The tests cover definition order and case-sensitive duplicates, how serial counts add
 * into address zero, how IP counts split between a running total and named devices, the difference
 * between clear and reset, and the saturating increment.
 */
#include "statistics/DynamicStatistics.h"

#include <gtest/gtest.h>

namespace
{

class DynamicStatisticsTest : public ::testing::Test
{
protected:
    // Destroying the singleton after each test is what keeps state from leaking, because the
    // member below is filled by getInstance each time a fixture is built.
    void TearDown() override { DynamicStatistics::destroyInstance(); }

    DynamicStatistics *stats = DynamicStatistics::getInstance();
};

TEST_F(DynamicStatisticsTest, DefinedStatisticsStartAtZeroEverywhereAndKeepTheirOrder)
{
    EXPECT_EQ(stats->getGroupName(), "Dynamic Stats");
    EXPECT_EQ(stats->getStatCount(), 0);
    // Names are case sensitive and a repeated name is ignored: three calls with two distinct
    // spellings leave two statistics, listed in the order first defined.
    stats->defineStat("Retries");
    stats->defineStat("retries");
    stats->defineStat("Retries");
    EXPECT_EQ(stats->getStatCount(), 2);
    EXPECT_EQ(stats->getStatName(0), "Retries");
    EXPECT_EQ(stats->getStatName(1), "retries");
    // An index past the end or below zero gives an empty name rather than failing.
    EXPECT_EQ(stats->getStatName(2), "");
    EXPECT_EQ(stats->getStatName(-1), "");
    EXPECT_TRUE(stats->isStatDefined("retries"));
    EXPECT_FALSE(stats->isStatDefined("RETRIES"));
    // All 256 serial addresses, zero included, start at zero for a newly defined statistic.
    for (int address = 0; address < 256; ++address)
        ASSERT_EQ(stats->getCount(static_cast<uint8_t>(address), "Retries"), 0);
    EXPECT_EQ(stats->getIpTotal("Retries"), 0);
    EXPECT_EQ(stats->getCountByName("10.0.0.1:80", "Retries"), 0);
}

TEST_F(DynamicStatisticsTest, SerialCountsAddToAddressZero)
{
    stats->defineStat("A");
    // Address zero holds the sum over serial addresses: two counts at 7 and one at 9 make 3 there.
    stats->increment(7, "A");
    stats->increment(7, "A");
    stats->increment(9, "A");
    EXPECT_EQ(stats->getCount(7, "A"), 2);
    EXPECT_EQ(stats->getCount(9, "A"), 1);
    EXPECT_EQ(stats->getCount(0, "A"), 3);
    // Counting at address zero directly adds only to zero, taking it from 3 to 4 while address 7
    // stays at 2.
    stats->increment(0, "A");
    EXPECT_EQ(stats->getCount(0, "A"), 4);
    EXPECT_EQ(stats->getCount(7, "A"), 2);
    // A lookup whose name differs only in case finds nothing, and serial counts never reach the IP
    // total.
    EXPECT_EQ(stats->getCount(7, "a"), 0);
    EXPECT_EQ(stats->getIpTotal("A"), 0);
}

TEST_F(DynamicStatisticsTest, IpCountsGoToTheDeviceOnlyForAnIpName)
{
    stats->defineStat("A");
    // A name without the address-and-port form still adds to the IP total, but no device entry is
    // made, so it reads back as zero by name.
    stats->incrementByName("station one", "A");
    EXPECT_EQ(stats->getIpTotal("A"), 1);
    EXPECT_EQ(stats->getIpDeviceCount(), 0u);
    EXPECT_EQ(stats->getCountByName("station one", "A"), 0);

    // Two counts for one IP name make one device holding 2, and the total becomes 1 + 2 = 3;
    // another IP reads zero and serial address zero is untouched.
    stats->incrementByName("10.0.0.1:80", "A");
    stats->incrementByName("10.0.0.1:80", "A");
    EXPECT_EQ(stats->getCountByName("10.0.0.1:80", "A"), 2);
    EXPECT_EQ(stats->getCountByName("10.0.0.2:80", "A"), 0);
    EXPECT_EQ(stats->getIpTotal("A"), 3);
    EXPECT_EQ(stats->getIpDeviceCount(), 1u);
    EXPECT_EQ(stats->getCount(0, "A"), 0);
}

TEST_F(DynamicStatisticsTest, ClearForgetsDefinitionsButKeepsTheGroupName)
{
    stats->setGroupName("Lamp soak");
    stats->defineStat("A");
    stats->increment(3, "A");
    stats->incrementByName("10.0.0.1:80", "A");
    // clear drops the definitions and every count but keeps the group name set above; the same
    // name can then be defined again as the only statistic.
    stats->clear();
    EXPECT_EQ(stats->getStatCount(), 0);
    EXPECT_FALSE(stats->isStatDefined("A"));
    EXPECT_EQ(stats->getCount(3, "A"), 0);
    EXPECT_EQ(stats->getCountByName("10.0.0.1:80", "A"), 0);
    EXPECT_EQ(stats->getIpTotal("A"), 0);
    EXPECT_EQ(stats->getGroupName(), "Lamp soak");
    stats->defineStat("A");
    EXPECT_EQ(stats->getStatCount(), 1);
}

TEST_F(DynamicStatisticsTest, ResetZeroesValuesKeepsDefinitionsAndRestoresTheGroupName)
{
    stats->setGroupName("Lamp soak");
    stats->defineStat("A");
    stats->defineStat("B");
    stats->increment(3, "A");
    stats->incrementByName("10.0.0.1:80", "B");
    // reset, unlike clear, keeps both definitions in their order but zeroes serial, address-zero
    // and IP counts, removes the IP device entries and puts the group name back to its default.
    stats->reset();

    EXPECT_EQ(stats->getGroupName(), "Dynamic Stats");
    EXPECT_EQ(stats->getCount(3, "A"), 0);
    EXPECT_EQ(stats->getCount(0, "A"), 0);
    EXPECT_EQ(stats->getIpTotal("B"), 0);
    EXPECT_EQ(stats->getCountByName("10.0.0.1:80", "B"), 0);
    EXPECT_EQ(stats->getIpDeviceCount(), 0u);
    // The count and the list agree: both statistics stay defined and listed.
    EXPECT_EQ(stats->getStatCount(), 2);
    EXPECT_TRUE(stats->isStatDefined("A"));
    EXPECT_EQ(stats->getStatName(1), "B");
}

TEST(DynamicStatisticsValues, CountingStopsAtTheLargestValue)
{
    // incremented adds one to any value, negatives included, but saturates: INT32_MAX - 1 becomes
    // INT32_MAX, and INT32_MAX stays there instead of wrapping.
    EXPECT_EQ(DynamicStatistics::incremented(0), 1);
    EXPECT_EQ(DynamicStatistics::incremented(-5), -4);
    EXPECT_EQ(DynamicStatistics::incremented(INT32_MAX - 1), INT32_MAX);
    EXPECT_EQ(DynamicStatistics::incremented(INT32_MAX), INT32_MAX);
}

} // namespace
