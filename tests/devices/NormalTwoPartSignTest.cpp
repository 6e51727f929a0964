#include "TwoPartSignFixture.h"

#include "devices/Result.h"

#include <vector>

namespace {

// The matrix indicator part of the MS3 and MS4 of the Normal kind (catalogue type EMI442: OFF at
// drive code 0, REDX at 1, AMB at 3, "50" at 5, HSD at 9, FAR at 12; both lantern colours).
template <class Kind> class NormalTwoPartSignTest : public TwoPartSignFixture<Kind> {
protected:
    using Base = TwoPartSignFixture<Kind>;
    static constexpr uint8_t EMS = Base::EMS;
    static constexpr uint8_t EMI = Base::EMI;

    void SetUp() override
    {
        Base::SetUp();
        this->makeSerial();
    }
    typename Kind::Device &sign() { return *this->m_sign; }
    void set(uint8_t address, uint8_t data2)
    {
        this->acknowledged(sign(), DeviceFixture::frame(address, 0x20, 0, data2));
    }
    void status(uint8_t address, uint8_t data1, uint8_t data2)
    {
        this->serial(sign(), DeviceFixture::frame(address, 0x23, data1, data2));
    }
    void test(uint8_t data2) { this->acknowledged(sign(), DeviceFixture::frame(EMI, 0x24, 0, data2)); }
    void testResult(uint8_t data2) { this->serial(sign(), DeviceFixture::frame(EMI, 0x26, 0, data2)); }
    uint64_t count(int counter) const { return Base::count(EMI, counter); }
};

using Kinds = ::testing::Types<MS3NormalKind, MS4NormalKind>;
TYPED_TEST_SUITE(NormalTwoPartSignTest, Kinds);

TYPED_TEST(NormalTwoPartSignTest, TablesComeFromTheIndicatorType)
{
    auto &sign = this->sign();
    for (const char *key : {" Amber Lanterns", " Red Lanterns", "STOP", "OFF", "REDX", "50", "HSD", "FAR"}) {
        EXPECT_EQ(sign.getAspectSetResult(0, key), RESULT_NOT_AVAILABLE) << key;
        EXPECT_EQ(sign.getAspectTestResult(key), RESULT_NOT_AVAILABLE) << key;
    }
    EXPECT_EQ(sign.getAspectSetResult(2, "50"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(sign.getSetAspectText(), "OFF (00H)");
    EXPECT_EQ(sign.getSetRedLanternsText(), "OFF");
    // A drive code the type does not define has no name.
    this->set(this->EMI, 0x27);
    EXPECT_EQ(sign.getSetAspectText(), " (07H)");
}

TYPED_TEST(NormalTwoPartSignTest, SetIsTheIndicatorsAndItsStatusReplyDecidesTheResult)
{
    auto &sign = this->sign();
    // Sent to the EMS part's address, the Set is still the indicator's.
    this->set(this->EMS, 0x25);
    EXPECT_EQ(sign.getSetAspect(), "50");
    EXPECT_EQ(sign.getSetDimBrightText(), "BRIGHT");
    EXPECT_EQ(sign.getAspectSetResult(1, "50"), RESULT_AWAITED);
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x20, 0x21}));
    // The last status reply showed another aspect, but the Set awaits its own.
    EXPECT_FALSE(sign.isAspectNotAsSet());

    this->status(this->EMI, 0x00, 0x25);
    EXPECT_EQ(sign.getAspectSetResult(1, "50"), RESULT_NO_FAILURE);
    EXPECT_FALSE(sign.isAspectNotAsSet());
    EXPECT_EQ(this->serialUpdates(this->EMI), (std::vector<int>{0x23}));

    // Another drive code, red lanterns and dim: counted each, and only the drive code fails the Set.
    this->status(this->EMI, 0xC0, 0x89);
    EXPECT_EQ(sign.getAspectSetResult(1, "50"), RESULT_FAILURE);
    EXPECT_TRUE(sign.isAspectNotAsSet());
    EXPECT_TRUE(sign.isLanternNotAsSet());
    EXPECT_TRUE(sign.isDimBrightInverted());
    EXPECT_EQ(sign.getStatusAspectText(), "HSD (09H)");
    EXPECT_EQ(sign.getStatusDimBrightText(), "DIM");
    const std::pair<int, uint64_t> counts[] = {
        {MSCounters::FlasherSyncFailures, 1}, {MSCounters::LampFailures, 1},
        {MSCounters::RedLanternNotAsSet, 1},  {MSCounters::AmberLanternNotAsSet, 0},
        {MSCounters::DimBrightInverted, 1},   {MSCounters::HeaterFailures, 0},
        {MSCounters::AspectNotAsSet, 1},
    };
    for (const auto &[counter, expected] : counts)
        EXPECT_EQ(this->count(counter), expected) << counter;
    // Counted in the EMI part's row only.
    EXPECT_EQ(TwoPartSignFixture<TypeParam>::count(this->EMS, MSCounters::AspectNotAsSet), 0u);
}

TYPED_TEST(NormalTwoPartSignTest, StatusReplyOfTheEmsPartLeavesTheIndicatorAlone)
{
    auto &sign = this->sign();
    this->status(this->EMS, 0x00, 0x09);
    EXPECT_EQ(sign.getStatusAspect(), "OFF");
    EXPECT_EQ(this->count(MSCounters::AspectNotAsSet), 0u);
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x23}));
}

TYPED_TEST(NormalTwoPartSignTest, LanternsAndRedxNameTheirOwnKeys)
{
    auto &sign = this->sign();
    const std::pair<uint8_t, const char *> sets[] = {
        {0x60, " Amber Lanterns"}, {0xA0, " Red Lanterns"}, {0x20, "OFF"}, {0xA1, "STOP"}, {0x21, "REDX"}};
    for (const auto &[data2, key] : sets) {
        this->set(this->EMI, data2);
        EXPECT_EQ(sign.getAspectSetResult(1, key), RESULT_AWAITED) << key;
    }
    // A Test of REDX tests STOP with it, and its result writes both.
    this->test(0x01);
    EXPECT_EQ(sign.getAspectTestResult("REDX"), RESULT_AWAITED);
    EXPECT_EQ(sign.getAspectTestResult("STOP"), RESULT_AWAITED);
    // A Test leaves the Set's flag as the last Set left it.
    EXPECT_TRUE(sign.isSetPending());
    this->testResult(0x00);
    EXPECT_EQ(sign.getAspectTestResult("REDX"), RESULT_NO_FAILURE);
    EXPECT_EQ(sign.getAspectTestResult("STOP"), RESULT_NO_FAILURE);
    EXPECT_TRUE(sign.isTestResultPassed());
}

TYPED_TEST(NormalTwoPartSignTest, HeaterStateIsReadWhileTheIndicatorIsDark)
{
    auto &sign = this->sign();
    this->status(this->EMI, 0x00, 0x20);
    EXPECT_EQ(sign.getStatusDimBrightText(), "N/A");
    EXPECT_FALSE(sign.isHeaterFailure());
    this->status(this->EMI, 0x00, 0x00);
    EXPECT_TRUE(sign.isHeaterFailure());
    EXPECT_EQ(this->count(MSCounters::HeaterFailures), 1u);
    // Lit replies keep the heater flag of the last dark one, and are counted with it.
    this->status(this->EMI, 0x00, 0x25);
    EXPECT_FALSE(sign.isHeaterFailure());
    EXPECT_EQ(this->count(MSCounters::HeaterFailures), 2u);
    this->status(this->EMI, 0x00, 0x20);
    this->status(this->EMI, 0x00, 0x25);
    EXPECT_EQ(this->count(MSCounters::HeaterFailures), 2u);
}

TYPED_TEST(NormalTwoPartSignTest, FailedTestIsCountedByTheKeptTest)
{
    const struct {
        uint8_t test;
        uint8_t result;
        int counter; // -1: nothing counted
    } cases[] = {
        {0x80, 0xFF, MSCounters::RedLanternTestFailures},
        {0x40, 0xFF, MSCounters::AmberLanternTestFailures},
        {0x05, 0xFF, MSCounters::AspectTestFailures},
        {0x05, 0x01, -1},
    };
    for (const auto &c : cases) {
        this->m_sink->clear();
        MS3Statistics::getInstance()->reset();
        MS4Statistics::getInstance()->reset();
        this->test(c.test);
        this->testResult(c.result);
        EXPECT_FALSE(this->sign().isTestResultPassed());
        for (int counter : {MSCounters::RedLanternTestFailures, MSCounters::AmberLanternTestFailures,
                            MSCounters::AspectTestFailures})
            EXPECT_EQ(this->count(counter), counter == c.counter ? 1u : 0u) << int(c.test) << " " << counter;
    }
    // The aspect "50" has the standard aspect code 10, counted per aspect with the failure.
    EXPECT_EQ(TypeParam::Statistics::getInstance()->getAspectCount(this->EMI, 10), 0u);
    this->test(0x05);
    this->testResult(0xFF);
    EXPECT_EQ(TypeParam::Statistics::getInstance()->getAspectCount(this->EMI, 10), 1u);
    EXPECT_EQ(this->sign().getAspectTestResult("50"), RESULT_FAILURE);
}

TYPED_TEST(NormalTwoPartSignTest, IpPartsAreToldApartByName)
{
    auto &sign = this->makeIp();
    this->ipAcknowledged(sign, DeviceFixture::ipMessage({0x20, 0x00, 0x05}));
    EXPECT_EQ(sign.getAspectSetResult(0, "50"), RESULT_AWAITED);
    this->fromEmi(DeviceFixture::ipMessage({0x23, 0x00, 0x09}));
    EXPECT_EQ(sign.getStatusAspect(), "HSD");
    EXPECT_EQ(sign.getAspectSetResult(0, "50"), RESULT_FAILURE);
    EXPECT_EQ(this->countByName(TestFixture::EMI_NAME, MSCounters::AspectNotAsSet), 1u);
    EXPECT_EQ(this->countByName(DeviceFixture::IP_NAME, MSCounters::AspectNotAsSet), 0u);
    // From the sign's own name the reply is the EMS part's.
    this->ip(sign, DeviceFixture::ipMessage({0x23, 0x80, 0x05}));
    EXPECT_EQ(sign.getStatusAspect(), "HSD");
    EXPECT_TRUE(sign.isLanternFailure());
}

TYPED_TEST(NormalTwoPartSignTest, ResetKeepsKeysAddedByHandlers)
{
    auto &sign = this->sign();
    this->set(this->EMI, 0x27);
    this->status(this->EMI, 0x00, 0x25);
    EXPECT_EQ(sign.getAspectSetResult(1, ""), RESULT_FAILURE);
    this->m_transponder->reset();
    EXPECT_EQ(sign.getAspectSetResult(1, ""), RESULT_FAILURE);
    EXPECT_EQ(sign.getAspectSetResult(1, "50"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(sign.getSetAspect(), "OFF");
    EXPECT_EQ(sign.getStatusDimBrightText(), "BRIGHT");
}

using NormalTypeTest = TwoPartSignFixture<MS3NormalKind>;

TEST_F(NormalTypeTest, LanternTextsFollowTheIndicatorType)
{
    auto &sign = makeSerial(MS3NormalKind::mnemonic, "EMI443");
    acknowledged(sign, frame(EMI, 0x20, 0, 0xC5));
    EXPECT_EQ(sign.getSetAmberLanternsText(), "ON");
    EXPECT_EQ(sign.getSetRedLanternsText(), "NOT PRESENT");
    EXPECT_EQ(sign.getStatusRedLanternsText(), "NOT PRESENT");

    // A type the catalogue does not know: empty tables and texts, results still recorded.
    auto &unknown = makeSerial(MS3NormalKind::mnemonic, "EMI447");
    acknowledged(unknown, frame(EMI, 0x20, 0, 0x25));
    EXPECT_EQ(unknown.getSetAmberLanternsText(), "");
    EXPECT_EQ(unknown.getSetAspect(), "");
    EXPECT_EQ(unknown.getAspectSetResult(1, ""), RESULT_AWAITED);
}

} // namespace
