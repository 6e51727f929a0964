#include "TwoPartSignFixture.h"

#include "core/base/Crc.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"

#include <vector>

namespace {

// What the MS3 and MS4 of both kinds share: the kept command, the EMS part, the HDLC entries and
// the reset.
template <class Kind> class TwoPartSignTest : public TwoPartSignFixture<Kind> {
protected:
    using Base = TwoPartSignFixture<Kind>;
    using Statistics = typename Base::Statistics;
    static constexpr uint8_t EMS = Base::EMS;
    static constexpr uint8_t EMI = Base::EMI;

    static DataPacket part(char first, char second)
    {
        return DeviceFixture::frame(EMS, 0x2B, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
    }
    static DataPacket complete(uint8_t data1, uint8_t data2)
    {
        return DeviceFixture::frame(EMS, 0x2C, data1, data2);
    }
    static DataPacket completeFor(const std::string &text, bool lanterns)
    {
        const uint16_t crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
        return complete(static_cast<uint8_t>((lanterns ? 0x80 : 0) | (crc >> 8)),
                        static_cast<uint8_t>(crc & 0xFF));
    }
    void sendMultiMessage(const std::string &text)
    {
        for (std::size_t i = 0; i + 1 < text.size(); i += 2)
            DeviceFixture::acknowledged(*this->m_sign, part(text[i], text[i + 1]));
        DeviceFixture::acknowledged(*this->m_sign, completeFor(text, false));
    }
    static DataPacket emsTest(uint8_t type) { return DeviceFixture::frame(EMS, 0x24, 0, type); }
};

using Kinds = ::testing::Types<MS3NormalKind, MS4NormalKind, MS3IntKind, MS4IntKind>;
TYPED_TEST_SUITE(TwoPartSignTest, Kinds);

TYPED_TEST(TwoPartSignTest, AnAcknowledgementAppliesOnlyTheCommandItAnswers)
{
    auto &sign = this->makeSerial();
    const DataPacket set = DeviceFixture::frame(this->EMS, 0x20, 0, 0x05);
    this->serial(sign, set);
    // Not the complements of the Set's data bytes: nothing, not even a notification.
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x21, 0, 0x05));
    EXPECT_TRUE(this->serialUpdates(this->EMS).empty());
    EXPECT_FALSE(sign.isSetPending());

    // A status request between the Set and its acknowledgement: only the acknowledgement is told.
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x22, 0, 0));
    this->serial(sign, DeviceFixture::ackOf(set));
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x21}));
    EXPECT_FALSE(sign.isSetPending());

    this->acknowledged(sign, set);
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x21, 0x20, 0x21}));
    EXPECT_TRUE(sign.isSetPending());

    // A frame that failed its checks stands between: the acknowledgement is only notified.
    this->serial(sign, set);
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x23, 0, 0, true));
    this->serial(sign, DeviceFixture::ackOf(set));
    EXPECT_EQ(this->serialUpdates(this->EMS).back(), 0x21);
    EXPECT_EQ(this->serialUpdates(this->EMS).size(), 4u);
}

TYPED_TEST(TwoPartSignTest, SerialMultiMessageIsAssembledAndChecked)
{
    auto &sign = this->makeSerial();
    this->acknowledged(sign, this->part('A', 'B'));
    this->acknowledged(sign, this->part('C', 'D'));
    EXPECT_EQ(sign.getMultiMessageText(), "ABCD");
    EXPECT_FALSE(sign.isMultiMessageComplete());
    this->acknowledged(sign, this->completeFor("ABCD", true));
    EXPECT_TRUE(sign.isMultiMessageComplete());
    EXPECT_TRUE(sign.getMultiMessageLanterns());
    EXPECT_FALSE(sign.hasMultiMessageCrcError());
    EXPECT_EQ(sign.getMultiMessageCrcText(), sign.getCalculatedCrcText());
    EXPECT_TRUE(sign.isSetPending());
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x2B, 0x21, 0x2B, 0x21, 0x2C, 0x21}));

    // The sign reports another CRC: a failure once its status is up to date, and counted.
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x23, 0x00, 0x01));
    EXPECT_TRUE(sign.isCrcFailure());
    EXPECT_EQ(this->count(this->EMS, TypeParam::Statistics::ErrorinCRC), 1u);

    // A part after the completed message starts a new one; a wrong CRC is shown as an error.
    this->acknowledged(sign, this->part('E', 'F'));
    EXPECT_EQ(sign.getMultiMessageText(), "EF");
    this->acknowledged(sign, this->complete(0x81, 0x23));
    EXPECT_EQ(sign.getMultiMessageCrc(), 0x123);
    EXPECT_TRUE(sign.hasMultiMessageCrcError());
    EXPECT_EQ(sign.getMultiMessageCrcText(), "0123");
}

TYPED_TEST(TwoPartSignTest, IpMultiMessageTravelsWholeAndEveryAcknowledgementIsNotified)
{
    auto &sign = this->makeIp();
    const std::string text = "HELLO";
    const uint16_t crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
    std::vector<uint8_t> bytes{0x2C};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    const DataPacket message = DeviceFixture::ipMessage(bytes);

    this->ip(sign, message);
    this->ip(sign, DeviceFixture::ipMessage({0x21, 0x00, 0x00}));
    EXPECT_FALSE(sign.isMultiMessageComplete());
    this->ip(sign, message);
    this->ip(sign, DeviceFixture::ipAckOf(message));
    EXPECT_TRUE(sign.isMultiMessageComplete());
    EXPECT_EQ(sign.getMultiMessageText(), text);
    EXPECT_FALSE(sign.hasMultiMessageCrcError());
    // Both acknowledgements are notified, the matching one after the multi-message's own notice.
    const std::vector<uint32_t> expected{WM_APP + 66, WM_APP + 75, WM_APP + 66};
    EXPECT_EQ(this->ipUpdates(), expected);
    // A 0x2B is no command over IP.
    this->ipAcknowledged(sign, DeviceFixture::ipMessage({0x2B, 'X', 'Y'}));
    EXPECT_EQ(sign.getMultiMessageText(), text);
}

TYPED_TEST(TwoPartSignTest, EmsStatusReplyIsDecodedAndCountedInOrder)
{
    auto &sign = this->makeSerial();
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x23, 0xA5, 0x5A));
    EXPECT_TRUE(sign.isLanternFailure());
    EXPECT_FALSE(sign.isPixelFailure());
    EXPECT_TRUE(sign.isMessageFailure());
    EXPECT_FALSE(sign.isPowerFailure());
    EXPECT_EQ(sign.getStatusCrcText(), "055A");
    const std::pair<int, uint64_t> counts[] = {
        {TypeParam::Statistics::LanternStatusFailures, 1}, {TypeParam::Statistics::PixelFailures, 0},
        {TypeParam::Statistics::MessageFailures, 1},       {TypeParam::Statistics::ErrorinCRC, 1},
        {TypeParam::Statistics::PowerFailures, 0},
    };
    for (const auto &[counter, expected] : counts)
        EXPECT_EQ(this->count(this->EMS, counter), expected) << counter;
    EXPECT_EQ(this->serialUpdates(this->EMS), (std::vector<int>{0x23}));

    // Over IP the EMS part is the sign's own name and counts under it.
    auto &ipSign = this->makeIp();
    this->ip(ipSign, DeviceFixture::ipMessage({0x23, 0x10, 0x00}));
    EXPECT_TRUE(ipSign.isPowerFailure());
    EXPECT_EQ(this->countByName(DeviceFixture::IP_NAME, TypeParam::Statistics::PowerFailures), 1u);
}

TYPED_TEST(TwoPartSignTest, EmsTestsRunThroughTheStagesOfTheSignType)
{
    auto &sign = this->makeSerial();
    // MS3_2x16 has three stages of test 2, MS4_2 two.
    const int stages = std::string(TypeParam::mnemonic) == "MS3_2x16" ? 3 : 2;
    EXPECT_EQ(sign.getTestResult(" TEST 2 STAGE " + std::to_string(stages)), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(sign.getTestResultFailures(" TEST 2 STAGE 1"), " NONE");
    EXPECT_EQ(sign.getTestResultFailures(" TEST 2 STAGE 9"), " NONE");

    const std::pair<uint8_t, const char *> steps[] = {{2, " TEST 2 STAGE 1"},
                                                      {3, " TEST 2 STAGE 2"},
                                                      {3, " TEST 2 STAGE 3"},
                                                      {1, " END TEST 2"},
                                                      {0, " TEST 1"}};
    for (const auto &[type, name] : steps) {
        this->acknowledged(sign, this->emsTest(type));
        EXPECT_EQ(sign.getCurrentTestStage(), name);
        EXPECT_EQ(sign.getTestResult(name), RESULT_AWAITED);
        EXPECT_EQ(sign.getTestResultFailures(name), " ..............");
    }
    EXPECT_EQ(this->serialUpdates(this->EMS).back(), 0x21);

    // A result whose second byte is 0 is recorded and not counted.
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x26, 0x81, 0x00));
    EXPECT_EQ(sign.getTestResult(" TEST 1"), RESULT_FAILURE);
    EXPECT_EQ(sign.getTestResultFailures(" TEST 1"), " LAN, HEATER");
    EXPECT_EQ(this->count(this->EMS, TypeParam::Statistics::LanternTestFailures), 0u);
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x26, 0x81, 0x01));
    EXPECT_EQ(this->count(this->EMS, TypeParam::Statistics::LanternTestFailures), 1u);
    EXPECT_EQ(this->count(this->EMS, TypeParam::Statistics::HeaterFailures), 1u);
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x26, 0x00, 0x00));
    EXPECT_EQ(sign.getTestResult(" TEST 1"), RESULT_NO_FAILURE);
    EXPECT_EQ(sign.getTestFailureList(), " NONE");

    // A type outside 0 to 3 runs the stage of no name.
    this->acknowledged(sign, this->emsTest(7));
    EXPECT_EQ(sign.getCurrentTestStage(), "");
    EXPECT_EQ(sign.getTestResult(""), RESULT_AWAITED);
}

TYPED_TEST(TwoPartSignTest, DeviceModificationAndHdlcEntries)
{
    auto &sign = this->makeSerial();
    this->serial(sign, DeviceFixture::frame(this->EMI, 0x31, 0x12, 0x34));
    EXPECT_TRUE(sign.isDeviceModificationValid());
    EXPECT_EQ(sign.getStoresTypeCode(), 0x12);
    EXPECT_EQ(sign.getSoftwareModification(), 0x34);
    EXPECT_EQ(this->serialUpdates(this->EMI), (std::vector<int>{0x31}));

    // An unobtainable fault: the device modification is no longer valid, a set result is not taken,
    // and the test result follows the fault report's verdict.
    sign.processFaultReport(FaultReport(64, this->EMS, FaultReport::UNOBTAINABLE, 0, 0));
    EXPECT_FALSE(sign.isConnected());
    sign.setDeviceModification(1, 2);
    EXPECT_FALSE(sign.isDeviceModificationValid());
    sign.setSetResult(0, 0);
    EXPECT_FALSE(sign.isConnected());
    sign.setTestResult(0, 0);
    EXPECT_FALSE(sign.isResponding());

    // Another fault type: a set result now marks the device connected, a test result does not.
    sign.processFaultReport(FaultReport(64, this->EMS, FaultReport::UNOBTAINABLE, 0, 1));
    sign.processFaultReport(FaultReport(64, this->EMS, FaultReport::DIMMER_FAILED, 0, 0));
    sign.setTestResult(0, 0);
    EXPECT_FALSE(sign.isConnected());
    sign.setSetResult(0, 0);
    EXPECT_TRUE(sign.isConnected());
    EXPECT_TRUE(sign.isResponding());
    sign.setDeviceModification(1, 2);
    EXPECT_EQ(sign.getStoresTypeCode(), 2);
}

TYPED_TEST(TwoPartSignTest, ResetThroughBothRegistrationsReturnsTheStartingState)
{
    auto &sign = this->makeSerial();
    this->acknowledged(sign, this->emsTest(2));
    this->acknowledged(sign, this->emsTest(3));
    this->acknowledged(sign, this->part('A', 'B'));
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x23, 0xF0, 0x00));
    this->serial(sign, DeviceFixture::frame(this->EMS, 0x31, 1, 1));
    const std::string blank = sign.getStatusCrcText();

    for (int round = 0; round < 2; ++round) {
        this->m_transponder->reset();
        EXPECT_EQ(sign.getCurrentTestStage(), " TEST 1");
        EXPECT_EQ(sign.getTestResult(" TEST 2 STAGE 2"), RESULT_NOT_AVAILABLE);
        EXPECT_EQ(sign.getMultiMessageText(), "");
        EXPECT_FALSE(sign.isLanternFailure());
        EXPECT_FALSE(sign.isDeviceModificationValid());
        EXPECT_FALSE(sign.isSetPending());
        EXPECT_FALSE(sign.isCrcFailure());
        EXPECT_EQ(sign.getMultiMessageCrcText(), sign.getStatusCrcText());
    }
    // The stage of test 2 carries on from where it was.
    this->acknowledged(sign, this->emsTest(3));
    EXPECT_EQ(sign.getCurrentTestStage(), " TEST 2 STAGE 3");
}

TYPED_TEST(TwoPartSignTest, PartsAreFoundInTheConfiguredDescription)
{
    auto &sign = this->makeSerial();
    EXPECT_EQ(sign.getEmiAddress(), this->EMI);
    EXPECT_EQ(sign.getEmsAddress(), this->EMS);
    EXPECT_EQ(sign.getEmiMnemonic(), TypeParam::emiMnemonic);
    EXPECT_EQ(sign.getSignType(), TypeParam::mnemonic);
    EXPECT_EQ(sign.getEmiName(), "UNKNOWN");

    auto &ipSign = this->makeIp();
    EXPECT_EQ(ipSign.getEmiName(), TestFixture::EMI_NAME);
    EXPECT_EQ(ipSign.getEmiMnemonicByName(), TypeParam::emiMnemonic);
    EXPECT_EQ(this->m_transponder->getDynamicSignByName(TestFixture::EMI_NAME), &ipSign);
}

// ---- What differs between the MS3 and the MS4 -------------------------------------------------------

using MS3SignTest = TwoPartSignFixture<MS3NormalKind>;
using MS4SignTest = TwoPartSignFixture<MS4NormalKind>;

TEST_F(MS3SignTest, BlankMessageCrcFollowsTheLineCount)
{
    const std::pair<const char *, const char *> cases[] = {
        {"MS3_2x16", "01E3"}, {"MS3_3x18", "0D9B"}, {"MS3_4x18", "0000"}, {"MS3_9x9", "0000"}};
    for (const auto &[mnemonic, crc] : cases) {
        auto &sign = makeSerial(mnemonic);
        EXPECT_EQ(sign.getStatusCrcText(), crc) << mnemonic;
        EXPECT_EQ(sign.getMultiMessageCrcText(), crc) << mnemonic;
        // Before any multi-message the sign reporting the blank message is no CRC failure.
        serial(sign, frame(EMS, 0x23, sign.getMultiMessageCrc() >> 8, sign.getMultiMessageCrc() & 0xFF));
        EXPECT_FALSE(sign.isCrcFailure());
        m_transponder->clear();
    }
    // Without a configured description there is nothing to look the type up by.
    DynamicMS3Normal alone(m_transponder.get(), 77);
    EXPECT_EQ(alone.getStatusCrcText(), "0000");
    EXPECT_EQ(alone.getEmiMnemonic(), "UNKNOWN");
    EXPECT_EQ(alone.getEmiAddress(), 0);
}

TEST_F(MS4SignTest, BlankMessageCrcIsTheTwoLineOneOnlyForTwoLines)
{
    // MS4_4 has three blank message lines: the four-line CRC, not the three-line one of an MS3.
    const std::pair<const char *, const char *> cases[] = {
        {"MS4_2", "01E3"}, {"MS4_4", "0DB5"}, {"MS4_9", "01E3"}};
    for (const auto &[mnemonic, crc] : cases) {
        EXPECT_EQ(makeSerial(mnemonic).getStatusCrcText(), crc) << mnemonic;
        m_transponder->clear();
    }
    DynamicMS4Normal alone(m_transponder.get(), 77);
    EXPECT_EQ(alone.getStatusCrcText(), "01E3");
    // Six letters, as the MS4 has always answered.
    EXPECT_EQ(alone.getEmiMnemonic(), "UNKNOW");
    EXPECT_EQ(alone.getEmiMnemonicByName(), "UNKNOW");
    EXPECT_EQ(alone.getEmiName(), "UNKNOWN");
}

TEST_F(MS4SignTest, TwoCharacterMultiMessageAsksForATestPicture)
{
    auto &sign = makeSerial();
    const struct {
        std::vector<uint8_t> text;
        bool picture;
    } cases[] = {
        {{144, 'A'}, true},
        {{155, 'A'}, true},
        {{156, 'A'}, false},
        {{143, 'A'}, false},
        {{144, 'A', 'B', 'C'}, false},
    };
    for (const auto &c : cases) {
        for (std::size_t i = 0; i + 1 < c.text.size(); i += 2)
            acknowledged(sign, frame(EMS, 0x2B, c.text[i], c.text[i + 1]));
        acknowledged(sign, frame(EMS, 0x2C, 0, 0));
        EXPECT_EQ(sign.isMultiMessageTestBitmap(), c.picture) << int(c.text[0]) << " " << c.text.size();
    }
    // An acknowledged Set ends the picture and leaves the message as it is.
    acknowledged(sign, frame(EMS, 0x2B, 144, 'A'));
    acknowledged(sign, frame(EMS, 0x2C, 0, 0));
    ASSERT_TRUE(sign.isMultiMessageTestBitmap());
    acknowledged(sign, frame(EMS, 0x20, 0, 5));
    EXPECT_FALSE(sign.isMultiMessageTestBitmap());
    EXPECT_EQ(sign.getMultiMessageText(), std::string("\x90"
                                                      "A"));

    // Over IP likewise; an empty multi-message clears it.
    auto &ipSign = makeIp();
    ipAcknowledged(ipSign, ipMessage({0x2C, 0x90, 'A', 0, 0}));
    EXPECT_TRUE(ipSign.isMultiMessageTestBitmap());
    ipAcknowledged(ipSign, ipMessage({0x2C, 0, 0}));
    EXPECT_FALSE(ipSign.isMultiMessageTestBitmap());
}

} // namespace
