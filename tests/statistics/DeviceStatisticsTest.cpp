/*
 * Checks the per-kind device statistics singletons in two ways: fixed tables of counter names,
 * index order, counterCount and aspectCount for each kind, and a typed fixture that runs one set
 * of counting rules over every kind. Under those rules each address row adds into row 0,
 * out-of-range counters and aspects are dropped, IP devices are counted under their exact name,
 * and reset clears everything. Kinds with aspects get a second typed suite, plus a test of aspect
 * values taken straight from reply bytes. The typed fixture takes the instance when built and
 * destroys it in TearDown.
 */
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/EMSStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/VMSStatistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One expected counter: its enumerator value and the name getCounterName must return for it.
struct CounterRow {
    int index;
    const char *name;
};

// Stops at once if the table length differs from Kind::counterCount, then checks that each row's
// index is its position and that its name matches. counterCount itself and -1 must both give empty
// names.
template <class Kind> void expectTable(const std::vector<CounterRow> &rows, int aspects)
{
    ASSERT_EQ(rows.size(), static_cast<size_t>(Kind::counterCount));
    EXPECT_EQ(Kind::aspectCount, aspects);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].index, static_cast<int>(i)) << rows[i].name;
        EXPECT_EQ(Kind::getCounterName(rows[i].index), rows[i].name);
    }
    EXPECT_EQ(Kind::getCounterName(Kind::counterCount), "");
    EXPECT_EQ(Kind::getCounterName(-1), "");
}

TEST(DeviceStatisticsTables, EMS)
{
    // 13 counters and no per-aspect counts.
    expectTable<EMSStatistics>({{EMSStatistics::LanternStatusFailures, "LanternStatusFailures"},
                                {EMSStatistics::PixelFailures, "PixelFailures"},
                                {EMSStatistics::MessageFailures, "MessageFailures"},
                                {EMSStatistics::ErrorinCRC, "ErrorinCRC"},
                                {EMSStatistics::PowerFailures, "PowerFailures"},
                                {EMSStatistics::LanternTestFailures, "LanternTestFailures"},
                                {EMSStatistics::LuminanceFailures, "LuminanceFailures"},
                                {EMSStatistics::TemperatureAlarm, "TemperatureAlarm"},
                                {EMSStatistics::WatchdogResets, "WatchdogResets"},
                                {EMSStatistics::FibreOptics, "FibreOptics"},
                                {EMSStatistics::PowerFail, "PowerFail"},
                                {EMSStatistics::InternalCommsFailures, "InternalCommsFailures"},
                                {EMSStatistics::HeaterFailures, "HeaterFailures"}},
                               0);
}

TEST(DeviceStatisticsTables, EMI)
{
    // 10 counters plus 62 aspect counts, numbered 0 to 61.
    expectTable<EMIStatistics>({{EMIStatistics::AmberLanternNotAsSet, "AmberLanternNotAsSet"},
                                {EMIStatistics::RedLanternNotAsSet, "RedLanternNotAsSet"},
                                {EMIStatistics::DimBrightInverted, "DimBrightInverted"},
                                {EMIStatistics::AspectNotAsSet, "AspectNotAsSet"},
                                {EMIStatistics::LampFailures, "LampFailures"},
                                {EMIStatistics::FlasherSyncFailures, "FlasherSyncFailures"},
                                {EMIStatistics::HeaterFailures, "HeaterFailures"},
                                {EMIStatistics::AmberLanternTestFailures, "AmberLanternTestFailures"},
                                {EMIStatistics::RedLanternTestFailures, "RedLanternTestFailures"},
                                {EMIStatistics::AspectTestFailures, "AspectTestFailures"}},
                               62);
}

TEST(DeviceStatisticsTables, VMS)
{
    // 11 counters and no per-aspect counts.
    expectTable<VMSStatistics>({{VMSStatistics::FlasherSynchFailures, "FlasherSynchFailures"},
                                {VMSStatistics::LanternDimBrightFailures, "LanternDimBrightFailures"},
                                {VMSStatistics::MessageFaceFailures, "MessageFaceFailures"},
                                {VMSStatistics::LampLedFailures, "LampLedFailures"},
                                {VMSStatistics::LightingFailures, "LightingFailures"},
                                {VMSStatistics::DataStatusFailures, "DataStatusFailures"},
                                {VMSStatistics::HeaterFanFailures, "HeaterFanFailures"},
                                {VMSStatistics::DimmerFailures, "DimmerFailures"},
                                {VMSStatistics::MaintenanceModeFailures, "MaintenanceModeFailures"},
                                {VMSStatistics::PowerFailures, "PowerFailures"},
                                {VMSStatistics::ErrorinCRC, "ErrorinCRC"}},
                               0);
}

// Shared by MS3 and MS4: the 13 EMS names come first, then the indicator names, 27 in all. The two
// Intelligent counters are named with parentheses, unlike their enumerators.
template <class Kind> std::vector<CounterRow> messageSignRows()
{
    return {{Kind::LanternStatusFailures, "LanternStatusFailures"},
            {Kind::PixelFailures, "PixelFailures"},
            {Kind::MessageFailures, "MessageFailures"},
            {Kind::ErrorinCRC, "ErrorinCRC"},
            {Kind::PowerFailures, "PowerFailures"},
            {Kind::LanternTestFailures, "LanternTestFailures"},
            {Kind::LuminanceFailures, "LuminanceFailures"},
            {Kind::TemperatureAlarm, "TemperatureAlarm"},
            {Kind::WatchdogResets, "WatchdogResets"},
            {Kind::FibreOptics, "FibreOptics"},
            {Kind::PowerFail, "PowerFail"},
            {Kind::InternalCommsFailures, "InternalCommsFailures"},
            {Kind::HeaterFailures, "HeaterFailures"},
            {Kind::AmberLanternNotAsSet, "AmberLanternNotAsSet"},
            {Kind::RedLanternNotAsSet, "RedLanternNotAsSet"},
            {Kind::DimBrightInverted, "DimBrightInverted"},
            {Kind::AspectNotAsSet, "AspectNotAsSet"},
            {Kind::LampFailures, "LampFailures"},
            {Kind::FlasherSyncFailures, "FlasherSyncFailures"},
            {Kind::AmberLanternTestFailures, "AmberLanternTestFailures"},
            {Kind::RedLanternTestFailures, "RedLanternTestFailures"},
            {Kind::SetFailure, "SetFailure"},
            {Kind::Faulty, "Faulty"},
            {Kind::RedLanFailureIntelligent, "RedLanFailure(Intelligent)"},
            {Kind::AmbLanFailureIntelligent, "AmbLanFailure(Intelligent)"},
            {Kind::REENDNotTimedOutToOFF, "REENDNotTimedOutToOFF"},
            {Kind::AspectTestFailures, "AspectTestFailures"}};
}

TEST(DeviceStatisticsTables, MS3AndMS4)
{
    // Both kinds have 63 aspect counts.
    expectTable<MS3Statistics>(messageSignRows<MS3Statistics>(), 63);
    expectTable<MS4Statistics>(messageSignRows<MS4Statistics>(), 63);
    // The message sign part uses the message sign's names.
    for (int i = 0; i < EMSStatistics::counterCount; ++i)
        EXPECT_EQ(MS3Statistics::getCounterName(i), EMSStatistics::getCounterName(i));
}

TEST(DeviceStatisticsTables, EMI94xx)
{
    // 9 counters and 255 aspect counts, numbered 0 to 254.
    expectTable<EMI94xxStatistics>({{EMI94xxStatistics::SetFailure, "SetFailure"},
                                    {EMI94xxStatistics::Faulty, "Faulty"},
                                    {EMI94xxStatistics::RedLanFailure, "RedLanFailure"},
                                    {EMI94xxStatistics::AmbLanFailure, "AmbLanFailure"},
                                    {EMI94xxStatistics::FlasherSynchFailure, "FlasherSynchFailure"},
                                    {EMI94xxStatistics::HeaterFailure, "HeaterFailure"},
                                    {EMI94xxStatistics::AspectNotAsSet, "AspectNotAsSet"},
                                    {EMI94xxStatistics::REENDNotTimedOutToOFF, "REENDNotTimedOutToOFF"},
                                    {EMI94xxStatistics::AspectTestFailures, "AspectTestFailures"}},
                                   255);
}

// The behaviour is shared by every kind; each is run through it.
template <class Kind> class DeviceStatisticsTest : public ::testing::Test
{
protected:
    // TearDown destroys the instance, so the next test, of any kind, gets a new empty one.
    void TearDown() override { Kind::destroyInstance(); }

    uint64_t rowSum(uint8_t address) const
    {
        uint64_t sum = 0;
        for (int i = 0; i < Kind::counterCount; ++i)
            sum += stats->getCount(address, i);
        // if constexpr keeps the aspect calls out of the instantiation for kinds whose aspectCount
        // is 0.
        if constexpr (Kind::aspectCount > 0)
            for (int a = 0; a < Kind::aspectCount; ++a)
                sum += stats->getAspectCount(address, a);
        return sum;
    }

    // An empty name sums the IP totals over all devices, and any other name sums that one device's
    // counters and aspects.
    uint64_t ipSum(const std::string &name) const
    {
        uint64_t sum = 0;
        for (int i = 0; i < Kind::counterCount; ++i)
            sum += name.empty() ? stats->getIpTotal(i) : stats->getCountByName(name, i);
        if constexpr (Kind::aspectCount > 0)
            for (int a = 0; a < Kind::aspectCount; ++a)
                sum += name.empty() ? stats->getIpAspectTotal(a) : stats->getAspectCountByName(name, a);
        return sum;
    }

    // Taken when the fixture is constructed, before SetUp, so each test body sees the live
    // instance.
    Kind *stats = Kind::getInstance();
};

using Kinds = ::testing::Types<EMSStatistics, EMIStatistics, VMSStatistics, MS3Statistics, MS4Statistics,
                               EMI94xxStatistics>;
TYPED_TEST_SUITE(DeviceStatisticsTest, Kinds);

TYPED_TEST(DeviceStatisticsTest, AddressRowsAddToRowZero)
{
    // The last counter on address 0 is counted only in row 0, so every other row sums to 0.
    const int last = TypeParam::counterCount - 1;
    this->stats->increment(0, last);
    EXPECT_EQ(this->stats->getCount(0, last), 1u);
    for (int address = 1; address < 256; ++address)
        ASSERT_EQ(this->rowSum(static_cast<uint8_t>(address)), 0u);

    this->stats->increment(17, 0);
    this->stats->increment(17, 0);
    EXPECT_EQ(this->stats->getCount(17, 0), 2u);
    // Row 0 now holds 1 of the last counter and 2 of counter 0, and only counter 0 is read here.
    EXPECT_EQ(this->stats->getCount(0, 0), 2u);
    EXPECT_EQ(this->rowSum(17), 2u);
    // Serial counts never reach the IP totals.
    EXPECT_EQ(this->ipSum(""), 0u);
}

TYPED_TEST(DeviceStatisticsTest, CounterIndicesOutsideTheTableCountNothing)
{
    // -1, one past the table, and 255 are each dropped, and the IP name is never registered.
    for (int index : {-1, TypeParam::counterCount, 255}) {
        this->stats->increment(4, index);
        this->stats->incrementByName("10.1.2.3:5000", index);
        EXPECT_EQ(this->stats->getCount(4, index), 0u);
        EXPECT_EQ(this->stats->getIpTotal(index), 0u);
    }
    EXPECT_EQ(this->rowSum(4), 0u);
    EXPECT_EQ(this->rowSum(0), 0u);
    EXPECT_EQ(this->ipSum(""), 0u);
    EXPECT_EQ(this->stats->getIpDeviceCount(), 0u);
}

TYPED_TEST(DeviceStatisticsTest, IpDevicesAreCountedUnderTheirExactName)
{
    this->stats->incrementByName("10.1.2.3:5000", 1);
    EXPECT_EQ(this->stats->getCountByName("10.1.2.3:5000", 1), 1u);
    EXPECT_EQ(this->stats->getCountByName("10.1.2.3:5001", 1), 0u);
    EXPECT_EQ(this->stats->getIpTotal(1), 1u);
    EXPECT_EQ(this->stats->getIpDeviceCount(), 1u);

    // This name is not an address and port, so it is added to the IP total but not as a device,
    // and reading it by name gives 0.
    this->stats->incrementByName("EMI at the gantry", 1);
    EXPECT_EQ(this->stats->getIpDeviceCount(), 1u);
    EXPECT_EQ(this->stats->getIpTotal(1), 2u);
    EXPECT_EQ(this->stats->getCountByName("EMI at the gantry", 1), 0u);

    this->stats->incrementByName("010.1.2.3:5000", 1);
    EXPECT_EQ(this->stats->getIpDeviceCount(), 2u);
    EXPECT_EQ(this->stats->getCountByName("10.1.2.3:5000", 1), 1u);
    EXPECT_EQ(this->stats->getCountByName("010.1.2.3:5000", 1), 1u);
    EXPECT_EQ(this->rowSum(0), 0u);
}

TYPED_TEST(DeviceStatisticsTest, ResetClearsEverythingAndForgetsIpDevices)
{
    this->stats->increment(9, 2);
    this->stats->incrementByName("10.1.2.3:5000", 2);
    // Aspects are touched only on kinds that have them.
    if constexpr (TypeParam::aspectCount > 0) {
        this->stats->incrementAspect(9, 0);
        this->stats->incrementAspectByName("10.1.2.3:5000", 0);
    }
    this->stats->reset();
    EXPECT_EQ(this->rowSum(9), 0u);
    EXPECT_EQ(this->rowSum(0), 0u);
    EXPECT_EQ(this->ipSum(""), 0u);
    EXPECT_EQ(this->ipSum("10.1.2.3:5000"), 0u);
    EXPECT_EQ(this->stats->getIpDeviceCount(), 0u);

    // A name counted after reset is registered again and starts from 0.
    this->stats->incrementByName("10.1.2.3:5000", 2);
    EXPECT_EQ(this->ipSum("10.1.2.3:5000"), 1u);
}

// The same fixture, run only over the kinds that have aspect counts.
template <class Kind> class DeviceAspectStatisticsTest : public DeviceStatisticsTest<Kind>
{
};

using AspectKinds = ::testing::Types<EMIStatistics, MS3Statistics, MS4Statistics, EMI94xxStatistics>;
TYPED_TEST_SUITE(DeviceAspectStatisticsTest, AspectKinds);

TYPED_TEST(DeviceAspectStatisticsTest, AspectsPastTheTableAreNeverCounted)
{
    // Every byte a reply could carry, for a serial and an IP device.
    for (int aspect = 0; aspect < 256; ++aspect) {
        this->stats->incrementAspect(5, aspect);
        this->stats->incrementAspectByName("10.1.2.3:5000", aspect);
    }
    // -1 is dropped as well.
    this->stats->incrementAspect(5, -1);
    const int last = TypeParam::aspectCount - 1;
    // Each aspect below aspectCount was counted once in row 5, once in row 0, once by name and
    // once in the IP total. aspectCount itself and everything above left nothing.
    for (int aspect = 0; aspect < TypeParam::aspectCount; ++aspect) {
        ASSERT_EQ(this->stats->getAspectCount(5, aspect), 1u) << aspect;
        ASSERT_EQ(this->stats->getAspectCount(0, aspect), 1u) << aspect;
        ASSERT_EQ(this->stats->getAspectCountByName("10.1.2.3:5000", aspect), 1u) << aspect;
        ASSERT_EQ(this->stats->getIpAspectTotal(aspect), 1u) << aspect;
    }
    EXPECT_EQ(this->stats->getAspectCount(5, last + 1), 0u);
    EXPECT_EQ(this->stats->getAspectCountByName("10.1.2.3:5000", last + 1), 0u);
    // 255 is past the table for every kind here, EMI94xx included, whose aspects stop at 254.
    EXPECT_EQ(this->stats->getIpAspectTotal(255), 0u);
    // The sum equals aspectCount because one count per valid aspect was kept and no plain counter
    // moved.
    EXPECT_EQ(this->rowSum(5), static_cast<uint64_t>(TypeParam::aspectCount));
    EXPECT_EQ(this->ipSum(""), static_cast<uint64_t>(TypeParam::aspectCount));
    // Per-aspect counts leave the plain counters alone.
    for (int i = 0; i < TypeParam::counterCount; ++i)
        EXPECT_EQ(this->stats->getCount(5, i), 0u);
}

TEST(DeviceStatisticsAspects, ReplyFaultsFromTheFieldCountNothing)
{
    // EMI: a standard aspect code of 0 minus 1 wraps to 255; 62 counters.
    EMIStatistics *emi = EMIStatistics::getInstance();
    const uint8_t sacZero = 0;
    // sacZero - 1 is 255 as a uint8_t, past EMI's 62 aspects, so it counts nothing. 62 is one past
    // 61, the last valid aspect.
    emi->incrementAspect(3, static_cast<uint8_t>(sacZero - 1));
    emi->incrementAspect(3, 62);
    emi->incrementAspect(3, 61);
    EXPECT_EQ(emi->getAspectCount(3, 61), 1u);
    EXPECT_EQ(emi->getAspectCount(0, 61), 1u);
    EXPECT_EQ(emi->getAspectCount(3, 255), 0u);
    // There is no fixture here, so each instance is destroyed by hand before the next kind is
    // used.
    EMIStatistics::destroyInstance();

    // EMI94xx: 255 counters, aspects 0 to 254; 255 is one past.
    EMI94xxStatistics *emi94 = EMI94xxStatistics::getInstance();
    // 255 is dropped and 254 is counted, and row 0 gets nothing for 255.
    emi94->incrementAspect(3, 255);
    emi94->incrementAspect(3, 254);
    EXPECT_EQ(emi94->getAspectCount(3, 254), 1u);
    EXPECT_EQ(emi94->getAspectCount(3, 255), 0u);
    EXPECT_EQ(emi94->getAspectCount(0, 255), 0u);
    EMI94xxStatistics::destroyInstance();
}

} // namespace
