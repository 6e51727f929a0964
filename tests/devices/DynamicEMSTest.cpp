/*
 * Tests of DynamicEMS, the dynamic state of a message sign, on an EMS3x18 registered at ADDRESS.
 * Serial multi-messages are assembled from acknowledged 0x2B parts of two characters each and
 * closed by a 0x2C frame. That frame carries the lantern bit and a 12-bit CRC, which is compared
 * with calculateCrc12 of the assembled text. The tests cover blank-message CRCs, the staged Test
 * 2, failure texts and counters in EMSStatistics, HDLC results, fault reports, IP messages that
 * come whole, and what reset keeps.
 */
#include "DeviceFixture.h"

#include "core/base/Crc.h"
#include "devices/DynamicEMS.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"
#include "devices/StaticEMS.h"

namespace {

constexpr uint8_t ADDRESS = 0x21;

class DynamicEMSTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // EMS3x18 gives three stages of Test 2 and the sign's blank CRC.
        addStatic<StaticEMS>(ADDRESS, "EMS3x18", 1);
        m_ems = std::make_unique<DynamicEMS>(m_transponder.get(), ADDRESS);
    }
    static DataPacket part(char first, char second)
    {
        // The two characters travel as the two data bytes of a 0x2B frame.
        return frame(ADDRESS, 0x2B, static_cast<uint8_t>(first), static_cast<uint8_t>(second));
    }
    static DataPacket complete(bool lanterns, uint16_t crc)
    {
        // Data byte 1 holds the lantern bit (0x80) and the top four CRC bits; byte 2 holds the low
        // eight. For example, CRC 0x123 with lanterns gives 0x81 and 0x23.
        return frame(ADDRESS, 0x2C, static_cast<uint8_t>((lanterns ? 0x80 : 0) | ((crc >> 8) & 0x0F)),
                     static_cast<uint8_t>(crc & 0xFF));
    }
    static DataPacket test(uint8_t kind) { return frame(ADDRESS, 0x24, 0, kind); }
    static uint16_t crcOf(const std::string &text)
    {
        // The length is passed explicitly, so embedded 0x00 bytes such as those of a blank line
        // are included in the CRC.
        return calculateCrc12(text.data(), static_cast<int>(text.size()));
    }
    // The serial form of a multi-message: its parts and the closing frame, each acknowledged.
    void sendMultiMessage(const std::string &text, bool lanterns)
    {
        // Sends characters in pairs. An odd last character is never sent, though crcOf still
        // covers it, so callers pass even-length texts.
        for (std::size_t i = 0; i + 1 < text.size(); i += 2)
            acknowledged(*m_ems, part(text[i], text[i + 1]));
        acknowledged(*m_ems, complete(lanterns, crcOf(text)));
    }
    uint64_t count(int counter) const { return EMSStatistics::getInstance()->getCount(ADDRESS, counter); }

    std::unique_ptr<DynamicEMS> m_ems;
};

TEST_F(DynamicEMSTest, BlankMessageCrcsFollowFromTheCrcOfTheBlankText)
{
    // A blank message is 0x00 ETX per line; the sign types of two to four lines start from its CRC.
    for (int lines : {2, 3, 4}) {
        std::string blank;
        for (int i = 0; i < lines; ++i)
            blank += std::string("\x00\x03", 2);
        // Checks the fixed blank CRC against one computed from the blank text itself.
        EXPECT_EQ(DynamicEMS::blankCrc(lines), crcOf(blank)) << lines;
    }
    // Other line counts keep 0, as stored data expects, although the routine would give more.
    EXPECT_EQ(DynamicEMS::blankCrc(1), 0);
    EXPECT_EQ(DynamicEMS::blankCrc(5), 0);
    EXPECT_EQ(DynamicEMS::blankCrc(0), 0);

    // Before any message both CRC texts show the sign's blank CRC, so no CRC failure is reported.
    EXPECT_EQ(m_ems->getStatusCrcText(), "0D9B");
    EXPECT_EQ(m_ems->getMultiMessageCrcText(), "0D9B");
    EXPECT_FALSE(m_ems->isCrcFailure());
    std::string text;
    EXPECT_EQ(m_ems->getCrcText(text), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(text, "CRC: Unknown");
    // The HDLC Set result is read as a CRC. It passes when it equals the expected one and fails
    // when it differs by one.
    m_ems->setSetResult(0x0D, 0x9B);
    EXPECT_EQ(m_ems->getCrcText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "CRC: 0D9BH");
    m_ems->setSetResult(0x0D, 0x9C);
    EXPECT_EQ(m_ems->getCrcText(text), RESULT_FAILURE);
}

TEST_F(DynamicEMSTest, SerialMultiMessageIsAssembledFromAcknowledgedParts)
{
    acknowledged(*m_ems, part('A', 'B'));
    acknowledged(*m_ems, part('C', 'D'));
    EXPECT_EQ(m_ems->getMultiMessageText(), "ABCD");
    EXPECT_FALSE(m_ems->isMultiMessageComplete());
    // A part that is not acknowledged is not taken.
    serial(*m_ems, part('X', 'Y'));
    acknowledged(*m_ems, complete(true, crcOf("ABCD")));
    EXPECT_EQ(m_ems->getMultiMessageText(), "ABCD");
    EXPECT_TRUE(m_ems->isMultiMessageComplete());
    EXPECT_TRUE(m_ems->getMultiMessageLanterns());
    EXPECT_TRUE(m_ems->isSetPending());
    EXPECT_EQ(m_ems->getCalculatedCrc(), crcOf("ABCD"));
    EXPECT_EQ(m_ems->getMultiMessageCrc(), crcOf("ABCD"));
    EXPECT_FALSE(m_ems->hasMultiMessageCrcError());
    // The unacknowledged part is not notified; every acknowledged part and the closing frame are
    // notified together with their acknowledgements.
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x2B, 0x21, 0x2B, 0x21, 0x2C, 0x21}));

    // The next accepted part starts a new message.
    acknowledged(*m_ems, part('E', 'F'));
    EXPECT_EQ(m_ems->getMultiMessageText(), "EF");
    EXPECT_FALSE(m_ems->isMultiMessageComplete());
    EXPECT_TRUE(m_ems->hasMultiMessageCrcError()) << "the kept CRC is that of the last complete message";
}

TEST_F(DynamicEMSTest, AcknowledgedSetChangesNothingButIsNotified)
{
    // The sign ignores a Set: only its acknowledgement is notified and nothing becomes pending.
    acknowledged(*m_ems, frame(ADDRESS, 0x20, 0, 0x40));
    EXPECT_FALSE(m_ems->isSetPending());
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x21}));
}

TEST_F(DynamicEMSTest, CrcFailureWaitsForTheStatusReplyAfterTheMessage)
{
    sendMultiMessage("ABCD", false);
    // The status CRC is still the blank one, but the message is pending.
    EXPECT_FALSE(m_ems->isCrcFailure());
    const uint16_t wrong = 0x123;
    // Data byte 1 is 0x90 | 0x01 = 0x91 and byte 2 is 0x23. The low nibble and byte 2 give the CRC
    // 0x123, while the upper bits raise the failures checked below.
    serial(*m_ems, frame(ADDRESS, 0x23, 0x90 | (wrong >> 8), wrong & 0xFF));
    EXPECT_TRUE(m_ems->isCrcFailure());
    EXPECT_TRUE(m_ems->isLanternFailure());
    EXPECT_TRUE(m_ems->isPowerFailure());
    EXPECT_FALSE(m_ems->isPixelFailure());
    EXPECT_EQ(m_ems->getStatusCrcText(), "0123");
    EXPECT_EQ(count(EMSStatistics::ErrorinCRC), 1u);
    EXPECT_EQ(count(EMSStatistics::LanternStatusFailures), 1u);
    EXPECT_EQ(count(EMSStatistics::PowerFailures), 1u);
    EXPECT_EQ(count(EMSStatistics::PixelFailures), 0u);

    // A reply received while a message is pending is still counted.
    sendMultiMessage("EFGH", false);
    // A CRC of 0 against "EFGH" is counted even though the Set is pending; the matching reply
    // after it clears the flag without counting.
    serial(*m_ems, frame(ADDRESS, 0x23, 0, 0));
    EXPECT_EQ(count(EMSStatistics::ErrorinCRC), 2u);
    const uint16_t right = crcOf("EFGH");
    serial(*m_ems, frame(ADDRESS, 0x23, right >> 8, right & 0xFF));
    EXPECT_FALSE(m_ems->isCrcFailure());
    EXPECT_EQ(count(EMSStatistics::ErrorinCRC), 2u);
}

TEST_F(DynamicEMSTest, TestStagesRunThroughTheCatalogueCount)
{
    // EMS3x18 has three stages of test 2.
    for (const char *stage :
         {" TEST 1", " TEST 2 STAGE 1", " TEST 2 STAGE 2", " TEST 2 STAGE 3", " END TEST 2"})
        EXPECT_EQ(m_ems->getTestResult(stage), RESULT_NO_FAILURE) << stage;
    EXPECT_EQ(m_ems->getTestResult(" TEST 2 STAGE 4"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_ems->getTestResultFailures(" TEST 2 STAGE 4"), " NONE");

    const struct {
        uint8_t kind;
        int stage;
        const char *name;
    } run[] = {
        {DynamicEMS::startTest2, 1, " TEST 2 STAGE 1"},
        {DynamicEMS::incrementTest2, 2, " TEST 2 STAGE 2"},
        {DynamicEMS::incrementTest2, 3, " TEST 2 STAGE 3"},
        {DynamicEMS::endTest2, 3, " END TEST 2"},
        {DynamicEMS::test1, 3, " TEST 1"},
    };
    // Each accepted Test kind moves the stage and names it, its result becomes awaited, and its
    // failure text turns to the placeholder dots. End and Test 1 leave the stage number at 3.
    for (const auto &step : run) {
        acknowledged(*m_ems, test(step.kind));
        EXPECT_EQ(m_ems->getTest2Stage(), step.stage);
        EXPECT_EQ(m_ems->getTestStageName(), step.name);
        EXPECT_EQ(m_ems->getTestResult(step.name), RESULT_AWAITED);
        EXPECT_EQ(m_ems->getTestResultFailures(step.name), " ..............");
    }
    // Increment after a start that left the stage at 1 names the next stage.
    acknowledged(*m_ems, test(DynamicEMS::startTest2));
    acknowledged(*m_ems, test(DynamicEMS::incrementTest2));
    EXPECT_EQ(m_ems->getTestStageName(), " TEST 2 STAGE 2");
    // A test kind outside the four names no stage.
    acknowledged(*m_ems, test(7));
    EXPECT_EQ(m_ems->getTestStageName(), "");
}

TEST_F(DynamicEMSTest, TestResultsGiveFailureTextsAndCountOnlyWhenReportedFailed)
{
    acknowledged(*m_ems, test(DynamicEMS::test1));
    // Flags but a second data byte 0: the stage is updated, nothing is counted.
    serial(*m_ems, frame(ADDRESS, 0x26, 0x84, 0));
    EXPECT_EQ(m_ems->getTestResult(" TEST 1"), RESULT_FAILURE);
    EXPECT_EQ(m_ems->getTestResultFailures(" TEST 1"), " LAN, POWER,");
    EXPECT_EQ(m_ems->getTestFailuresText(), " LAN, POWER,");
    EXPECT_EQ(count(EMSStatistics::LanternTestFailures), 0u);

    // With byte 2 at 0xFF the same flags are also counted: every flag here, one each.
    serial(*m_ems, frame(ADDRESS, 0x26, 0xFF, 0xFF));
    EXPECT_EQ(m_ems->getTestResultFailures(" TEST 1"),
              " LAN, LUM, TEMP, W/D RESET, OPTIC, POWER, COMMS, HEATER");
    // Relies on the test-failure counters forming one run from LanternTestFailures to
    // HeaterFailures.
    for (int counter = EMSStatistics::LanternTestFailures; counter <= EMSStatistics::HeaterFailures;
         ++counter)
        EXPECT_EQ(count(counter), 1u) << counter;

    // A reply with no flags passes the stage and sets its failure text to " NONE".
    serial(*m_ems, frame(ADDRESS, 0x26, 0x00, 0xFF));
    EXPECT_EQ(m_ems->getTestResult(" TEST 1"), RESULT_NO_FAILURE);
    EXPECT_EQ(m_ems->getTestResultFailures(" TEST 1"), " NONE");
    EXPECT_EQ(serialUpdates(ADDRESS).back(), 0x26);
}

TEST_F(DynamicEMSTest, HdlcResultsAndTheirTexts)
{
    std::string text;
    EXPECT_EQ(m_ems->getLanternFailureText(text), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(text, "Lantern: Unknown");
    // The first argument holds the failure flags read by the getters below.
    m_ems->setSetResult(0xAD, 0x9B);
    EXPECT_EQ(m_ems->getLanternFailureText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Lantern: Failed");
    EXPECT_EQ(m_ems->getPixelFailureText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Pixel: OK");
    EXPECT_EQ(m_ems->getMessageFailureText(text), RESULT_FAILURE);
    EXPECT_EQ(m_ems->getPowerFailureText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Power: OK");

    EXPECT_EQ(m_ems->getTestPassText(text), RESULT_NOT_AVAILABLE);
    // The first argument holds the test flags and the second decides the pass: 0 reads PASS: Yes.
    m_ems->setTestResult(0xA5, 0);
    const struct {
        int (DynamicEMS::*getter)(std::string &) const;
        const char *expected;
        int state;
    } cases[] = {
        {&DynamicEMS::getTestPassText, "PASS: Yes", RESULT_NO_FAILURE},
        {&DynamicEMS::getTestLanternText, "Lantern: Failed", RESULT_FAILURE},
        {&DynamicEMS::getTestLuminanceText, "Luminance: OK", RESULT_NO_FAILURE},
        {&DynamicEMS::getTestTemperatureAlarmText, "Temperature Alarm: On", RESULT_FAILURE},
        {&DynamicEMS::getTestWatchdogText, "Watchdog: OK", RESULT_NO_FAILURE},
        {&DynamicEMS::getTestFibreOpticMatrixText, "Fibre Optic Matrix: OK", RESULT_NO_FAILURE},
        {&DynamicEMS::getTestPowerText, "Power: Failed", RESULT_FAILURE},
        {&DynamicEMS::getTestCommunicationText, "Communication: OK", RESULT_NO_FAILURE},
        {&DynamicEMS::getTestHeaterText, "Heater: Failed", RESULT_FAILURE},
    };
    for (const auto &c : cases) {
        EXPECT_EQ((m_ems.get()->*c.getter)(text), c.state) << c.expected;
        EXPECT_EQ(text, c.expected);
    }
    // With 1 as second argument the pass fails, and these flags show the watchdog as reset.
    m_ems->setTestResult(0x10, 1);
    EXPECT_EQ(m_ems->getTestPassText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "PASS: No");
    EXPECT_EQ(m_ems->getTestWatchdogText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Watchdog: Reset");
}

TEST_F(DynamicEMSTest, FaultReportsFollowTheLastEntry)
{
    m_ems->processFaultReport(FaultReport(64, ADDRESS, 2, 0, 0));
    EXPECT_FALSE(m_ems->isConnected());
    // An entry that clears any fault sets the state bytes again, even with another fault earlier.
    m_ems->processFaultReport(FaultReport(64, ADDRESS, 5, 0, 1));
    EXPECT_TRUE(m_ems->isConnected());
    EXPECT_TRUE(m_ems->isResponding());

    // Type 1 makes the device unobtainable; the device modification and Set result given after it
    // are ignored.
    m_ems->processFaultReport(FaultReport(64, ADDRESS, 1, 0, 0));
    m_ems->setDeviceModification(1, 2);
    m_ems->setSetResult(0x80, 0);
    EXPECT_FALSE(m_ems->isDeviceModificationValid());
    EXPECT_FALSE(m_ems->isResponding());
    std::string text;
    EXPECT_EQ(m_ems->getLanternFailureText(text), RESULT_NOT_AVAILABLE);
}

TEST_F(DynamicEMSTest, IpMultiMessageComesWholeAndMatchesItsAcknowledgementByteForByte)
{
    addStaticByName<StaticEMS>(IP_NAME, "EMS2x16", 1);
    DynamicEMS ems(m_transponder.get(), IP_NAME, false);
    EXPECT_EQ(ems.getMultiMessageCrcText(), "01E3");

    // The text is 6 bytes: "HI", an end-of-line byte, a blank line (0x00 and 0x03) and a space.
    const std::string text = std::string("HI\x03", 3) + std::string("\x00\x03", 2) + " ";
    const uint16_t crc = crcOf(text);
    std::vector<uint8_t> bytes{0x2C};
    bytes.insert(bytes.end(), text.begin(), text.end());
    // The lantern bit and the top CRC bits share one byte after the text, as in the serial closing
    // frame.
    bytes.push_back(static_cast<uint8_t>(0x80 | (crc >> 8)));
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    const DataPacket message = ipMessage(bytes);

    // A byte of the acknowledgement that is not the complement: notified, but not accepted.
    ip(ems, message);
    DataPacket wrong = ipAckOf(message);
    // Flips one bit of the acknowledgement so that byte no longer complements the message.
    wrong.at(3) ^= 0x01;
    ip(ems, wrong);
    EXPECT_FALSE(ems.isMultiMessageComplete());
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 66}));

    // An acknowledgement shorter than the message that matches as far as it goes completes it.
    ip(ems, message);
    DataPacket shortAck = ipAckOf(message);
    // Keeps only the first 4 bytes of the acknowledgement; these match, so the message is
    // accepted.
    const DataPacket shortened(shortAck.getData(), 4);
    ip(ems, shortened);
    EXPECT_TRUE(ems.isMultiMessageComplete());
    EXPECT_EQ(ems.getMultiMessageText(), text);
    EXPECT_TRUE(ems.getMultiMessageLanterns());
    EXPECT_FALSE(ems.hasMultiMessageCrcError());
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 66, WM_APP + 75, WM_APP + 66}));

    // A second message replaces the text whole.
    const std::vector<uint8_t> other{0x2C, 'Y', 0x03, 0x00, 0x03, 0x00, 0x00};
    ipAcknowledged(ems, ipMessage(other));
    // The explicit length 4 keeps the embedded 0x00 in the expected string.
    EXPECT_EQ(ems.getMultiMessageText(), std::string("Y\x03\x00\x03", 4));
    EXPECT_TRUE(ems.hasMultiMessageCrcError());

    // An IP 0x2B is no command: its acknowledgement changes nothing.
    ipAcknowledged(ems, ipMessage({0x2B, 'Z', 'Z'}));
    EXPECT_EQ(ems.getMultiMessageText(), std::string("Y\x03\x00\x03", 4));

    ipAcknowledged(ems, ipMessage({0x24, 0x00, DynamicEMS::startTest2}));
    EXPECT_EQ(ems.getTestStageName(), " TEST 2 STAGE 1");
    // An IP status reply counts its failures under the device's name.
    ip(ems, ipMessage({0x23, 0x40, 0x00}));
    EXPECT_EQ(EMSStatistics::getInstance()->getCountByName(IP_NAME, EMSStatistics::PixelFailures), 1u);
}

TEST_F(DynamicEMSTest, ResetKeepsStageAndResultsAndRestoresTheBlankCrc)
{
    sendMultiMessage("AB", true);
    acknowledged(*m_ems, test(DynamicEMS::startTest2));
    acknowledged(*m_ems, test(DynamicEMS::incrementTest2));
    // The result of stage 2 fails with flag 0x01 and data byte 2 of 0xFF.
    serial(*m_ems, frame(ADDRESS, 0x26, 0x01, 0xFF));
    serial(*m_ems, frame(ADDRESS, 0x31, 0x01, 0x02));
    m_ems->setTestParameter(3);
    // Reset clears the multi-message, the pending Set and the device modification, and restores
    // the blank CRC. It keeps the Test 2 stage, the test parameter and the stage results. The
    // failure text reads " NONE" and the stage name falls back to " TEST 1".
    m_ems->reset();
    EXPECT_EQ(m_ems->getMultiMessageText(), "");
    EXPECT_FALSE(m_ems->isMultiMessageComplete());
    EXPECT_EQ(m_ems->getMultiMessageCrcText(), "0D9B");
    EXPECT_EQ(m_ems->getStatusCrcText(), "0D9B");
    EXPECT_FALSE(m_ems->isSetPending());
    EXPECT_FALSE(m_ems->isDeviceModificationValid());
    EXPECT_EQ(m_ems->getTest2Stage(), 2);
    EXPECT_EQ(m_ems->getTestParameter(), 3);
    EXPECT_EQ(m_ems->getTestResult(" TEST 2 STAGE 2"), RESULT_FAILURE);
    EXPECT_EQ(m_ems->getTestResultFailures(" TEST 2 STAGE 2"), " NONE");
    EXPECT_EQ(m_ems->getTestStageName(), " TEST 1");
}

TEST_F(DynamicEMSTest, SignWithoutStaticDescriptionOrCatalogueType)
{
    // No static description at all: no test results and a CRC of 0.
    DynamicEMS unknown(m_transponder.get(), 0x50);
    EXPECT_EQ(unknown.getTestResult(" TEST 1"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(unknown.getMultiMessageCrcText(), "0000");

    // A static description whose type the catalogue does not know: one stage of test 2, CRC 0.
    addStatic<StaticEMS>(0x51, "EMS9x99", 1);
    DynamicEMS untyped(m_transponder.get(), 0x51);
    EXPECT_EQ(untyped.getMnemonic(), "EMS9x99");
    EXPECT_EQ(untyped.getTestResult(" TEST 2 STAGE 1"), RESULT_NO_FAILURE);
    EXPECT_EQ(untyped.getTestResult(" TEST 2 STAGE 2"), RESULT_NOT_AVAILABLE);
    // Even with one stage the end of Test 2 has a result name.
    EXPECT_EQ(untyped.getTestResult(" END TEST 2"), RESULT_NO_FAILURE);
    EXPECT_EQ(untyped.getStatusCrcText(), "0000");

    // Five lines: a line count without a blank CRC of its own.
    addStatic<StaticEMS>(0x52, "EMS5x18", 1);
    DynamicEMS fiveLines(m_transponder.get(), 0x52);
    EXPECT_EQ(fiveLines.getMultiMessageCrcText(), "0000");
}

} // namespace
