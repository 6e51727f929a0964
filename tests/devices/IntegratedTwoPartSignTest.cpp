/*
 * Typed tests run every case on both the MS3 and MS4 Int kinds, checking how one sign splits
 * traffic between its EMS message part and its intelligent indicator part at address EMI. Commands
 * enter through acknowledge, as sent and acknowledged, and replies enter through send; both act on
 * the serial sign that SetUp builds, while the IP case uses makeIp and fromEmi instead. Frames
 * come from the indicator helpers, so SAC 1 is BLANK, 3 REEND, 4 L40, 5 L50, 6 L60 and 7 FLASH.
 * Results are read back from the sign's getters, serialUpdates per address and the per-part
 * statistics counters.
 */
#include "IndicatorTestSupport.h"
#include "TwoPartSignFixture.h"

#include "devices/Result.h"

#include <vector>

namespace {

using namespace indicator;

// The intelligent indicator part of the MS3 and MS4 of the Int kind.
template <class Kind> class IntegratedTwoPartSignTest : public TwoPartSignFixture<Kind> {
protected:
    using Base = TwoPartSignFixture<Kind>;
    static constexpr uint8_t EMS = Base::EMS;
    static constexpr uint8_t EMI = Base::EMI;

    void SetUp() override
    {
        // The base fixture is set up first so the serial sign is built on a ready fixture; sign()
        // then dereferences m_sign.
        Base::SetUp();
        this->makeSerial();
    }
    typename Kind::Device &sign() { return *this->m_sign; }
    void send(const DataPacket &packet) { this->serial(sign(), packet); }
    void acknowledge(const DataPacket &command) { this->acknowledged(sign(), command); }

    // Advanced by hand in the RE/END case to step past holdMs.
    FakeClock m_clock;
};

using Kinds = ::testing::Types<MS3IntKind, MS4IntKind>;
TYPED_TEST_SUITE(IntegratedTwoPartSignTest, Kinds);

TYPED_TEST(IntegratedTwoPartSignTest, StatusRepliesGoToThePartTheyCameFrom)
{
    auto &sign = this->sign();
    EXPECT_EQ(sign.getAspectName(5), "L50");
    EXPECT_EQ(sign.getCountDownDelay(), 5);

    // Flags 0xF0 leave bit 0 clear, so the reply reads as not set correctly, and SAC 4 shows as
    // "L40 (04)".
    this->send(status(this->EMI, 0xF0, 4));
    EXPECT_EQ(sign.getStatusAspectText(), "L40 (04)");
    EXPECT_TRUE(sign.isNotSetCorrectly());
    // This one reply raises each listed counter once in the EMI row, except Faulty; the loop also
    // checks that the EMS row stays at zero.
    const std::pair<int, uint64_t> counts[] = {
        {MSCounters::SetFailure, 1},
        {MSCounters::RedLanFailureIntelligent, 1},
        {MSCounters::AmbLanFailureIntelligent, 1},
        {MSCounters::FlasherSyncFailures, 1},
        {MSCounters::HeaterFailures, 1},
        {MSCounters::AspectNotAsSet, 1},
        {MSCounters::Faulty, 0},
    };
    for (const auto &[counter, expected] : counts) {
        EXPECT_EQ(TestFixture::count(this->EMI, counter), expected) << counter;
        EXPECT_EQ(TestFixture::count(this->EMS, counter), 0u) << counter;
    }

    // The EMS part's reply reaches its own handling and leaves the indicator's status alone.
    this->send(status(this->EMS, 0x80, 0x00));
    // The EMS reply leaves the indicator's status aspect at L40 while its own lantern failure is
    // recorded.
    EXPECT_EQ(sign.getStatusAspect(), "L40");
    EXPECT_TRUE(sign.isLanternFailure());
    // Each address logs only the single 0x23 reply routed to it.
    EXPECT_EQ(this->serialUpdates(this->EMI), (std::vector<int>{0x23}));
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x23}));
}

TYPED_TEST(IntegratedTwoPartSignTest, SetToEitherAddressIsTheIndicatorsAndHoldsTheStatusBack)
{
    auto &sign = this->sign();
    // A Set sent to the EMS address still lands in the indicator's Set fields.
    this->acknowledge(set(this->EMS, 6));
    EXPECT_EQ(sign.getSetAspectCode(), 6);
    EXPECT_EQ(sign.getAspectSetResult(6), RESULT_AWAITED);
    EXPECT_TRUE(sign.isSetPending());
    // The message part's CRC comparison waits for the next status reply too.
    this->send(status(this->EMI, setCorrectly, 6));
    // The status reply with bit 0 set and the same SAC 6 clears the pending flag and settles the
    // result.
    EXPECT_FALSE(sign.isSetPending());
    EXPECT_EQ(sign.getAspectSetResult(6), RESULT_NO_FAILURE);

    this->acknowledge(set(this->EMI, 7));
    EXPECT_TRUE(sign.isSetPending());
    EXPECT_FALSE(sign.isCrcFailure());
    EXPECT_FALSE(sign.isAspectNotAsSet());
    // The EMI log holds the earlier status and the second Set's 0x20 and 0x21; the first Set went
    // to the EMS address, so it is not listed here.
    EXPECT_EQ(this->serialUpdates(this->EMI), (std::vector<int>{0x23, 0x20, 0x21}));
}

TYPED_TEST(IntegratedTwoPartSignTest, ReEndNotDroppedToOffIsCountedAfterTheHold)
{
    auto &sign = this->sign();
    this->acknowledge(set(this->EMI, 3));
    // holdMs + 1000 = 181000 ms puts the clock one second past the three-minute hold, so a reply
    // still showing SAC 3 counts as RE/END not dropped.
    this->m_clock.advanceMs(holdMs + 1000);
    this->send(status(this->EMI, setCorrectly, 3));
    EXPECT_EQ(TestFixture::count(this->EMI, MSCounters::REENDNotTimedOutToOFF), 1u);
    // The Set then moves to SAC 1, BLANK, recorded as a failure.
    EXPECT_EQ(sign.getAspectSetResult(1), RESULT_FAILURE);
    EXPECT_EQ(sign.getSetAspectCode(), 1);
    EXPECT_TRUE(sign.isReNotTimedOut());
}

TYPED_TEST(IntegratedTwoPartSignTest, TestsGoToThePartTheyWereSentTo)
{
    auto &sign = this->sign();
    this->acknowledge(test(this->EMI, 0));
    // SAC 0 names the heater and lantern test, and a Test also raises the pending flag.
    EXPECT_EQ(sign.getTestAspect(), "Heater & Lanterns");
    EXPECT_EQ(sign.getAspectTestResult(0), RESULT_AWAITED);
    EXPECT_TRUE(sign.isSetPending());
    this->send(testResult(this->EMI, 0, 0));
    EXPECT_EQ(sign.getAspectTestResult(0), RESULT_NO_FAILURE);
    EXPECT_FALSE(sign.isSetPending());

    this->acknowledge(test(this->EMI, 5));
    // The reply names SAC 200, not the 5 under test, with result byte 0.
    this->send(testResult(this->EMI, 200, 0));
    // The aspect number from the peer lies past the per-aspect counters: only the failure counts.
    EXPECT_EQ(TestFixture::count(this->EMI, MSCounters::AspectTestFailures), 1u);
    EXPECT_EQ(TypeParam::Statistics::getInstance()->getAspectCount(this->EMI, 200), 0u);
    EXPECT_EQ(sign.getAspectTestResult(200), RESULT_FAILURE);

    // A Test to the sign's own address runs the message part's stages.
    this->acknowledge(test(this->EMS, 2));
    // The EMS-address Test starts the message part's stage text and leaves the indicator's test
    // code at 5.
    EXPECT_EQ(sign.getCurrentTestStage(), " TEST 2 STAGE 1");
    EXPECT_EQ(sign.getTestAspectCode(), 5);
}

TYPED_TEST(IntegratedTwoPartSignTest, IpTestResultOfTheIndicatorReadsItsPairs)
{
    auto &sign = this->makeIp();
    // The Test goes to the indicator's own name.
    this->fromEmi(DeviceFixture::ipMessage({0x24, 0, 7}));
    this->fromEmi(DeviceFixture::ipMessage({0x21, 0xFF, 0xF8}));
    EXPECT_EQ(sign.getAspectTestResult(7), RESULT_AWAITED);
    // Each pair is a SAC and its result byte after the 0x26 type; result 0 for SAC 8 records no
    // failure.
    this->fromEmi(ipTestResult({{8, 0}}));
    EXPECT_EQ(sign.getAspectTestResult(8), RESULT_NO_FAILURE);
    // In a two-pair message, result 1 for SAC 3 records a failure that is counted under the EMI
    // name, both in total and for aspect 3.
    this->fromEmi(ipTestResult({{2, 0}, {3, 1}}));
    EXPECT_EQ(sign.getAspectTestResult(3), RESULT_FAILURE);
    EXPECT_EQ(TestFixture::countByName(TestFixture::EMI_NAME, MSCounters::AspectTestFailures), 1u);
    EXPECT_EQ(TypeParam::Statistics::getInstance()->getAspectCountByName(TestFixture::EMI_NAME, 3), 1u);
    EXPECT_TRUE(sign.isTestResultPassed());
}

TYPED_TEST(IntegratedTwoPartSignTest, ResetTwiceRestoresTheIndicator)
{
    auto &sign = this->sign();
    this->acknowledge(set(this->EMI, 6));
    this->acknowledge(test(this->EMI, 4));
    this->send(status(this->EMI, 0x00, 4));
    // The expectations follow the second reset: Set and status codes back to 1 (BLANK), Test code
    // 0 and results not available.
    this->m_transponder->reset();
    this->m_transponder->reset();
    EXPECT_EQ(sign.getSetAspectCode(), 1);
    EXPECT_EQ(sign.getTestAspectCode(), 0);
    EXPECT_EQ(sign.getStatusAspectCode(), 1);
    EXPECT_EQ(sign.getAspectSetResult(6), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(sign.getAspectTestResult(4), RESULT_NOT_AVAILABLE);
    EXPECT_FALSE(sign.isSetPending());
}

using IntTypeTest = TwoPartSignFixture<MS4IntKind>;

TEST_F(IntTypeTest, SetEndsTheTestPictureAndAnUnknownIndicatorNamesNothing)
{
    auto &sign = makeSerial();
    // Frames 0x2B and 0x2C to the EMS part turn the multi-message test bitmap on, and the later
    // Set to the indicator turns it off.
    acknowledged(sign, frame(EMS, 0x2B, 0x91, 'A'));
    acknowledged(sign, frame(EMS, 0x2C, 0, 0));
    ASSERT_TRUE(sign.isMultiMessageTestBitmap());
    acknowledged(sign, indicator::set(EMI, 5));
    EXPECT_FALSE(sign.isMultiMessageTestBitmap());

    // An indicator mnemonic that the catalogue lacks gives no aspect names and a zero countdown,
    // yet a Set is still recorded as awaited.
    auto &unknown = makeSerial(MS4IntKind::mnemonic, "EMI9499");
    EXPECT_EQ(unknown.getAspectName(5), "");
    EXPECT_EQ(unknown.getCountDownDelay(), 0);
    acknowledged(unknown, indicator::set(EMI, 5));
    EXPECT_EQ(unknown.getAspectSetResult(5), RESULT_AWAITED);
}

} // namespace
