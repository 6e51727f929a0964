/*
 * Tests of DynamicEMI94xx, the dynamic side of an EMI94xx indicator. SetUp registers a static
 * EMI94xx description at ADDRESS before it builds the device, so the device finds its catalogue
 * tables. Each test then feeds the device serial or IP traffic through the fixture helpers: a
 * command, then its acknowledgement, then a status or test reply. The checks cover aspect results,
 * flags and texts, and the counters in the EMI94xxStatistics singleton. FakeClock moves time
 * forward for the RE/END hold and the count-down timer.
 */
#include "IndicatorTestSupport.h"

#include "comms/codec/Rs485Decoder.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/FaultReport.h"
#include "devices/IntelligentIndicatorModel.h"
#include "devices/Result.h"
#include "devices/StaticEMI94xx.h"

namespace {

using namespace indicator;
// Shared by the static description, the device and the counter lookups in count(), so all three
// must agree.
constexpr uint8_t ADDRESS = 0x31;

// Builds one device per test over the fixture's transponder; tests that need a second address or
// an IP name construct their own device.
class DynamicEMI94xxTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // Must come before the device is built: the constructor below looks up this description,
        // and a device without one names no aspects (first test).
        addStatic<StaticEMI94xx>(ADDRESS, "EMI94xx", 6);
        m_device = std::make_unique<DynamicEMI94xx>(m_transponder.get(), ADDRESS);
    }
    // The fixture's acknowledged() gives the device the command and then its acknowledgement. Only
    // an acknowledged command is applied, so a plain reply() of a Set changes nothing.
    void acknowledgedSet(uint8_t sac) { acknowledged(*m_device, set(ADDRESS, sac)); }
    void acknowledgedTest(uint8_t sac) { acknowledged(*m_device, test(ADDRESS, sac)); }
    // Passes a frame as serial traffic with no acknowledgement; used for status and test replies
    // from the device.
    void reply(const DataPacket &packet) { serial(*m_device, packet); }
    static uint64_t count(int counter)
    {
        // Counters of a serial device are kept by address; IP devices use countByName below.
        return EMI94xxStatistics::getInstance()->getCount(ADDRESS, counter);
    }
    static uint64_t countByName(int counter)
    {
        return EMI94xxStatistics::getInstance()->getCountByName(IP_NAME, counter);
    }

    // The RE/END hold and count-down timer follow this clock, as the tests that advance it show.
    FakeClock m_clock;
    std::unique_ptr<DynamicEMI94xx> m_device;
};

TEST_F(DynamicEMI94xxTest, TablesComeFromTheCatalogueCombinations)
{
    EXPECT_EQ(m_device->getMnemonic(), "EMI94xx");
    EXPECT_EQ(m_device->getAspectName(3), "REEND");
    // SAC 9 has no entry, so its name is empty; SAC 8 has a row but no result yet, so it reads not
    // available.
    EXPECT_EQ(m_device->getAspectName(9), "");
    EXPECT_EQ(m_device->getAspectSetResult(8), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_device->getTestAspect(), "Heater & Lanterns");
    EXPECT_EQ(m_device->getSetAspectText(), "BLANK (01)");
    EXPECT_EQ(m_device->getCountDownDelay(), 5);

    // Without a configured description, or with a type the catalogue does not know, nothing is named.
    DynamicEMI94xx alone(m_transponder.get(), 0x40);
    EXPECT_EQ(alone.getAspectName(3), "");
    // Without a description the count-down delay falls to 0, against 5 for the catalogued type
    // above.
    EXPECT_EQ(alone.getCountDownDelay(), 0);
    addStatic<StaticEMI94xx>(0x41, "EMI9499", 6);
    DynamicEMI94xx unknown(m_transponder.get(), 0x41);
    EXPECT_EQ(unknown.getAspectName(3), "");
    // An unknown type still keeps the mnemonic from its static description; only the catalogue
    // tables are missing.
    EXPECT_EQ(unknown.getMnemonic(), "EMI9499");
}

TEST_F(DynamicEMI94xxTest, ReEndHoldsForThreeMinutesAndThenReadsAsOff)
{
    acknowledgedSet(3);
    EXPECT_EQ(m_device->getAspectSetResult(3), RESULT_AWAITED);
    // Straight after an acknowledged Set the status counts as expired until a reply arrives.
    EXPECT_TRUE(m_device->isStatusExpired());
    // Both the Set (0x20) and its acknowledgement (0x21) are notified, in that order.
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x20, 0x21}));

    m_clock.advanceMs(10'000);
    reply(status(ADDRESS, setCorrectly, 3));
    EXPECT_EQ(m_device->getAspectSetResult(3), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_device->isAspectNotAsSet());
    EXPECT_FALSE(m_device->isReNotTimedOut());
    EXPECT_EQ(m_device->getSetAspectCode(), 3);

    // 10,000 + 171,000 = 181,000 ms since the Set, just past three minutes (180,000 ms). The set
    // code then falls back to 1 (BLANK) and the RE not-timed-out flag rises.
    m_clock.advanceMs(171'000);
    EXPECT_EQ(m_device->getSetAspectCode(), 1);
    EXPECT_EQ(m_device->getSetAspect(), "BLANK");
    EXPECT_TRUE(m_device->isReNotTimedOut());
    EXPECT_FALSE(m_device->isAspectNotAsSet());
    // A reply still showing SAC 3 after the hold counts REENDNotTimedOutToOFF and not
    // AspectNotAsSet. It fails the result of SAC 1 and leaves that of SAC 3 as it was.
    reply(status(ADDRESS, setCorrectly, 3));
    EXPECT_EQ(count(EMI94xxStatistics::REENDNotTimedOutToOFF), 1u);
    EXPECT_EQ(count(EMI94xxStatistics::AspectNotAsSet), 0u);
    EXPECT_EQ(m_device->getAspectSetResult(1), RESULT_FAILURE);
    EXPECT_EQ(m_device->getAspectSetResult(3), RESULT_NO_FAILURE);
    // Once the device reports SAC 1, the result passes and the flag clears.
    reply(status(ADDRESS, setCorrectly, 1));
    EXPECT_EQ(m_device->getAspectSetResult(1), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_device->isReNotTimedOut());

    // A new RE/END restarts the hold.
    acknowledgedSet(3);
    EXPECT_EQ(m_device->getSetAspectCode(), 3);
    EXPECT_EQ(m_device->getAcknowledgedSetAspect(), "REEND");
}

TEST_F(DynamicEMI94xxTest, StatusReplyCountsItsFailuresAndDecidesTheSet)
{
    // Each case is one status reply to a Set of SAC 5, with its expected result and the exact
    // counters it must raise.
    const struct {
        uint8_t flags;
        uint8_t sac;
        int result;
        std::vector<int> counted;
    } cases[] = {
        {setCorrectly, 5, RESULT_NO_FAILURE, {}},
        {setCorrectly, 4, RESULT_FAILURE, {EMI94xxStatistics::AspectNotAsSet}},
        {setCorrectly | adapted, 5, RESULT_FAILURE, {}},
        {0x00, 5, RESULT_FAILURE, {EMI94xxStatistics::SetFailure}},
        {setCorrectly | faulty, 5, RESULT_FAILURE, {EMI94xxStatistics::Faulty}},
        // Lamp, flasher and heater failures are counted without failing the Set; bright neither.
        {0xF9,
         5,
         RESULT_NO_FAILURE,
         {EMI94xxStatistics::RedLanFailure, EMI94xxStatistics::AmbLanFailure,
          EMI94xxStatistics::FlasherSynchFailure, EMI94xxStatistics::HeaterFailure}},
    };
    for (const auto &c : cases) {
        // The statistics are a single shared instance, so they are reset each time to make every
        // count belong to this case's reply alone.
        EMI94xxStatistics::getInstance()->reset();
        acknowledgedSet(5);
        reply(status(ADDRESS, c.flags, c.sac));
        EXPECT_EQ(m_device->getAspectSetResult(5), c.result) << int(c.flags) << " " << int(c.sac);
        // Every counter is checked, so a counter raised but not listed fails the case as surely as
        // one listed but missing.
        for (int counter = 0; counter < EMI94xxStatistics::counterCount; ++counter) {
            const bool expected = std::find(c.counted.begin(), c.counted.end(), counter) != c.counted.end();
            EXPECT_EQ(count(counter), expected ? 1u : 0u) << int(c.flags) << " counter " << counter;
        }
    }
    // These reflect the last case only; its reply leaves the bright and heater flags set and SAC 5
    // shown as "L50 (05)".
    EXPECT_TRUE(m_device->isStatusBright());
    EXPECT_TRUE(m_device->isHeaterFailure());
    EXPECT_EQ(m_device->getStatusAspectText(), "L50 (05)");
}

TEST_F(DynamicEMI94xxTest, StatusFailuresAreCountedInTheirOrder)
{
    // Every failure at once, after RE/END was held too long: the counters in counting order.
    IntelligentIndicatorModel model;
    // The model is driven directly: a Set of 3 accepted, then the clock moved by holdMs so the
    // RE/END hold has run out.
    model.acceptSet(3);
    m_clock.advanceMs(holdMs);
    // Distinct values 10 to 18 stand in each counter slot, so the returned list shows which slots
    // the reply raised and in which order.
    const IntelligentIndicatorModel::Counters counters{10, 11, 12, 13, 14, 15, 16, 17, 18};
    const DataPacket reply = status(0x42, 0xFE, 4);
    const Rs485Decoder decoder(&reply, false);
    EXPECT_EQ(model.takeStatusReply(decoder, counters, false),
              (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    // While the status is expired no comparison fails.
    EXPECT_EQ(model.takeStatusReply(decoder, counters, true), (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST_F(DynamicEMI94xxTest, OnlyAnAnswerToTheKeptCommandApplies)
{
    // A Set and a 0x21 frame that is not its acknowledgement: nothing is applied and nothing is
    // notified.
    reply(set(ADDRESS, 5));
    reply(frame(ADDRESS, 0x21, 0, 5));
    EXPECT_EQ(m_device->getAspectSetResult(5), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(notificationCount(), 0u);
    // A status request between: the acknowledgement is notified and changes nothing.
    reply(frame(ADDRESS, 0x22, 0, 0));
    reply(ackOf(set(ADDRESS, 5)));
    EXPECT_EQ(m_device->getAspectSetResult(5), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x21}));
}

TEST_F(DynamicEMI94xxTest, SerialTestResultIsComparedWithTheTest)
{
    acknowledgedTest(7);
    EXPECT_EQ(m_device->getAspectTestResult(7), RESULT_AWAITED);
    reply(testResult(ADDRESS, 7, 0));
    EXPECT_EQ(m_device->getAspectTestResult(7), RESULT_NO_FAILURE);
    EXPECT_TRUE(m_device->isTestResultPassed());
    EXPECT_EQ(count(EMI94xxStatistics::AspectTestFailures), 0u);

    // A result for another SAC fails under that SAC and is counted with it.
    acknowledgedTest(7);
    // A result for SAC 8 after a Test of 7 is stored under 8 as a failure, sets the mismatch flag,
    // and raises both the total and the per-aspect counter of 8.
    reply(testResult(ADDRESS, 8, 0));
    EXPECT_EQ(m_device->getAspectTestResult(8), RESULT_FAILURE);
    EXPECT_TRUE(m_device->isTestAspectMismatch());
    EXPECT_EQ(count(EMI94xxStatistics::AspectTestFailures), 1u);
    EXPECT_EQ(EMI94xxStatistics::getInstance()->getAspectCount(ADDRESS, 8), 1u);

    // SAC 0 is the Test named "Heater & Lanterns", awaited like any other.
    acknowledgedTest(0);
    EXPECT_EQ(m_device->getTestAspect(), "Heater & Lanterns");
    EXPECT_EQ(m_device->getAspectTestResult(0), RESULT_AWAITED);
}

TEST_F(DynamicEMI94xxTest, AspectsFromThePeerPastTheTablesCountNothingElse)
{
    // SAC 255 lies past the per-aspect counters; 0 and 254 are the ends of the table.
    for (const uint8_t sac : {uint8_t{255}, uint8_t{0}, uint8_t{254}})
        reply(testResult(ADDRESS, sac, 1));
    // All three failures count in the total, but only SACs 0 and 254 have per-aspect counters; 255
    // still gets a stored result.
    EXPECT_EQ(count(EMI94xxStatistics::AspectTestFailures), 3u);
    const auto *statistics = EMI94xxStatistics::getInstance();
    EXPECT_EQ(statistics->getAspectCount(ADDRESS, 0), 1u);
    EXPECT_EQ(statistics->getAspectCount(ADDRESS, 254), 1u);
    EXPECT_EQ(statistics->getAspectCount(ADDRESS, 255), 0u);
    EXPECT_EQ(m_device->getAspectTestResult(255), RESULT_FAILURE);
}

TEST_F(DynamicEMI94xxTest, IpTestResultsFollowTheSingleAndSeveralPairRules)
{
    // An IP device is named rather than addressed, so its counters are read with countByName.
    DynamicEMI94xx device(m_transponder.get(), IP_NAME, true);
    ipAcknowledged(device, ipMessage({0x24, 0, 7}));
    // One pair after an acknowledged Test: only its result byte decides.
    ip(device, ipTestResult({{8, 0}}));
    EXPECT_EQ(device.getAspectTestResult(8), RESULT_NO_FAILURE);
    EXPECT_TRUE(device.isTestResultPassed());

    // With several pairs each SAC is judged by its own result byte alone. Only SAC 3 fails, and
    // the passed flag stays true.
    ip(device, ipTestResult({{2, 0}, {3, 1}, {4, 0}}));
    EXPECT_EQ(device.getAspectTestResult(2), RESULT_NO_FAILURE);
    EXPECT_EQ(device.getAspectTestResult(3), RESULT_FAILURE);
    EXPECT_EQ(device.getAspectTestResult(4), RESULT_NO_FAILURE);
    EXPECT_EQ(countByName(EMI94xxStatistics::AspectTestFailures), 1u);
    EXPECT_EQ(EMI94xxStatistics::getInstance()->getAspectCountByName(IP_NAME, 3), 1u);
    EXPECT_TRUE(device.isTestResultPassed());

    // Without a Test before it, one pair is compared with the last Test (SAC 7).
    ip(device, ipTestResult({{8, 0}}));
    // SAC 8 fails here although its byte is 0, because it differs from the SAC 7 of the last Test.
    EXPECT_EQ(device.getAspectTestResult(8), RESULT_FAILURE);

    // An odd number of bytes carries no pair: nothing recorded, the change still told.
    ipAcknowledged(device, ipMessage({0x24, 0, 6}));
    // The update count is taken first so the check below sees exactly one more notification for
    // the odd message.
    const std::size_t before = ipUpdates().size();
    ip(device, ipMessage({0x26, 6, 0, 1}));
    EXPECT_EQ(device.getAspectTestResult(6), RESULT_AWAITED);
    EXPECT_FALSE(device.isStatusExpired());
    EXPECT_EQ(ipUpdates().size(), before + 1);
}

// static_cast<uint8_t>(i) wraps at 256, so the 511 pairs carry SACs 0 to 255 and then 0 to 254
// again.
TEST_F(DynamicEMI94xxTest, LongIpTestResultStopsAtTheDecodersBound)
{
    // 511 failed pairs, as many as a message holds: only the first 256 are taken.
    DynamicEMI94xx device(m_transponder.get(), IP_NAME, true);
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    for (int i = 0; i < 511; ++i)
        pairs.emplace_back(static_cast<uint8_t>(i), 1);
    ip(device, ipTestResult(pairs));
    // Only pairs 0 to 255 are taken. SAC 255 fails, and SAC 0 is counted once, not twice, as
    // getIpAspectTotal(0) shows.
    EXPECT_EQ(countByName(EMI94xxStatistics::AspectTestFailures), 256u);
    EXPECT_EQ(device.getAspectTestResult(255), RESULT_FAILURE);
    EXPECT_EQ(EMI94xxStatistics::getInstance()->getIpAspectTotal(0), 1u);
}

TEST_F(DynamicEMI94xxTest, ResetKeepsTheAcknowledgedSetAndForeignResults)
{
    // The Set of 42 in the middle leaves a result for an aspect that is not the current Set; it is
    // still awaited after the reset.
    acknowledgedSet(6);
    acknowledgedSet(42);
    acknowledgedSet(6);
    reply(status(ADDRESS, setCorrectly, 6));
    reply(frame(ADDRESS, 0x31, 9, 8));
    m_transponder->addDynamicSign(m_device.get());
    // The device is reset through the transponder it was registered with, twice, then cleared.
    m_transponder->reset();
    m_transponder->reset();
    m_transponder->clear();
    // The result of SAC 6 is gone and the set and status codes are back to 1. The acknowledged Set
    // still reads "L60", and the device-modification reply from 0x31 no longer counts as valid.
    EXPECT_EQ(m_device->getAspectSetResult(6), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_device->getAspectSetResult(42), RESULT_AWAITED);
    EXPECT_EQ(m_device->getSetAspectCode(), 1);
    EXPECT_EQ(m_device->getAcknowledgedSetAspect(), "L60");
    EXPECT_FALSE(m_device->isDeviceModificationValid());
    EXPECT_EQ(m_device->getStatusAspectCode(), 1);
}

TEST_F(DynamicEMI94xxTest, HdlcEntriesFollowTheFaultFlags)
{
    // The last argument 0 raises the fault; the heater fault alone takes the device off line.
    m_device->processFaultReport(FaultReport(3, ADDRESS, FaultReport::HEATER_FAILED, 0, 0));
    EXPECT_FALSE(m_device->isConnected());
    m_device->processFaultReport(FaultReport(3, ADDRESS, FaultReport::MAINS_FAILED, 0, 0));
    EXPECT_FALSE(m_device->isConnected());
    // Clearing the heater fault brings the device back although the mains fault above was never
    // cleared.
    m_device->processFaultReport(FaultReport(3, ADDRESS, FaultReport::HEATER_FAILED, 0, 1));
    EXPECT_TRUE(m_device->isConnected());
    // While unobtainable, setDeviceModification is ignored; after the fault clears, the same call
    // is kept.
    m_device->processFaultReport(FaultReport(3, ADDRESS, FaultReport::UNOBTAINABLE, 0, 0));
    m_device->setDeviceModification(1, 2);
    EXPECT_FALSE(m_device->isDeviceModificationValid());
    m_device->processFaultReport(FaultReport(3, ADDRESS, FaultReport::UNOBTAINABLE, 0, 1));
    m_device->setDeviceModification(1, 2);
    EXPECT_TRUE(m_device->isDeviceModificationValid());
    EXPECT_EQ(m_device->getStoresTypeCode(), 2);
    EXPECT_TRUE(m_device->isResponding());
}

TEST_F(DynamicEMI94xxTest, CountDownTimerIsTheStatusWindowsAlone)
{
    m_device->setCountDownTimeout(5000);
    EXPECT_FALSE(m_device->isCountDownTimerRunning());
    m_device->startCountDownTimer();
    m_clock.advanceMs(4999);
    // At 4,999 of 5,000 ms the timer has not expired; at exactly 5,000 it has, so the bound is
    // inclusive.
    EXPECT_FALSE(m_device->hasCountDownTimerExpired());
    m_clock.advanceMs(1);
    EXPECT_TRUE(m_device->hasCountDownTimerExpired());
    m_device->stopCountDownTimer();
    EXPECT_FALSE(m_device->isCountDownTimerRunning());
}

} // namespace
