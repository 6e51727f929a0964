/*
 * Tests of DynamicEMI, the dynamic state of an EMI sign, over DeviceFixture. Serial frames are
 * built with the local set(), test() and status() helpers. A command applies only when its
 * acknowledgement follows at once; a status reply (0x23) is then compared with the Set, and a test
 * result (0x26) decides the Test. The checks cover aspect results by name for the dim (0) and
 * bright (1) tables, texts, HDLC results, fault-report flags and link state, and the EMIStatistics
 * counters. Later tests cover IP messages by name, wrong link types, and traffic and reset that
 * arrive through the transponder.
 */
#include "DeviceFixture.h"

#include "devices/FaultReport.h"
#include "devices/DynamicEMI.h"
#include "devices/Result.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"

namespace {

constexpr uint8_t ADDRESS = 0x12;

// Data byte 2 of an EMI Set, Test or Status Reply.
uint8_t emiData2(bool red, bool amber, bool bright, uint8_t code)
{
    return static_cast<uint8_t>((red ? 0x80 : 0) | (amber ? 0x40 : 0) | (bright ? 0x20 : 0) | code);
}

class DynamicEMITest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // The EMI442 type selects the catalogue tables the aspect names below come from.
        addStatic<StaticEMI>(ADDRESS, "EMI442", 0);
        m_emi = std::make_unique<DynamicEMI>(m_transponder.get(), ADDRESS);
    }
    // Every Set goes out with first data byte 0; the aspect, lanterns and dim/bright all travel in
    // the second byte.
    DataPacket set(bool red, bool amber, bool bright, uint8_t code) const
    {
        return frame(ADDRESS, 0x20, 0, emiData2(red, amber, bright, code));
    }
    // A Test always carries the bright bit clear.
    DataPacket test(bool red, bool amber, uint8_t code) const
    {
        return frame(ADDRESS, 0x24, 0, emiData2(red, amber, false, code));
    }
    // Takes both data bytes raw, so failure flags in the first byte can be given directly.
    DataPacket status(uint8_t data1, uint8_t data2) const { return frame(ADDRESS, 0x23, data1, data2); }
    uint64_t count(int counter) const { return EMIStatistics::getInstance()->getCount(ADDRESS, counter); }

    std::unique_ptr<DynamicEMI> m_emi;
};

TEST_F(DynamicEMITest, TablesComeFromTheCatalogueTypeOfTheStaticDescription)
{
    EXPECT_EQ(m_emi->getMnemonic(), "EMI442");
    // Before any command every known name reads no failure in both tables, so results start as
    // passed rather than unknown.
    for (const char *name : {" Amber Lanterns", " Red Lanterns", "STOP", "OFF", "REDX", "50", "HSD", "FAR"}) {
        EXPECT_EQ(m_emi->getAspectSetResult(0, name), RESULT_NO_FAILURE) << name;
        EXPECT_EQ(m_emi->getAspectSetResult(1, name), RESULT_NO_FAILURE) << name;
        EXPECT_EQ(m_emi->getAspectTestResult(name), RESULT_NO_FAILURE) << name;
    }
    // "AMB" is never a result name; unknown names and a dim/bright other than 0 or 1 are not available.
    EXPECT_EQ(m_emi->getAspectSetResult(1, "AMB"), RESULT_NOT_AVAILABLE);
    // Table index 2 does not exist, so even a known name is not available there.
    EXPECT_EQ(m_emi->getAspectSetResult(2, "OFF"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_emi->getAspectTestResult("LDR"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_emi->getSetAspectText(), "OFF (00H)");
    EXPECT_EQ(m_emi->getSetAmberLanternsText(), "OFF");
}

TEST_F(DynamicEMITest, AcknowledgedSetIsAppliedAndTheNextStatusReplyGivesItsResult)
{
    // Data byte 0x60: OFF with amber lanterns, bright.
    const DataPacket offWithAmber = set(false, true, true, 0);
    serial(*m_emi, offWithAmber);
    EXPECT_EQ(m_emi->getAspectSetResult(1, " Amber Lanterns"), RESULT_NO_FAILURE)
        << "a Set alone changes nothing";
    // Only the acknowledgement applies the Set. The amber lanterns go to awaited, while OFF,
    // already the current aspect, stays passed.
    serial(*m_emi, ackOf(offWithAmber));
    EXPECT_EQ(m_emi->getAspectSetResult(1, " Amber Lanterns"), RESULT_AWAITED);
    EXPECT_EQ(m_emi->getAspectSetResult(1, "OFF"), RESULT_NO_FAILURE);
    EXPECT_TRUE(m_emi->isSetPending());
    EXPECT_EQ(m_emi->getSetAmberLanternsText(), "ON");
    EXPECT_EQ(m_emi->getSetDimBrightText(), "BRIGHT");
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x20, 0x21}));

    // A reply that matches the Set ends the pending state and passes the awaited result.
    serial(*m_emi, status(0, emiData2(false, true, true, 0)));
    EXPECT_EQ(m_emi->getAspectSetResult(1, " Amber Lanterns"), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_emi->isSetPending());
    EXPECT_FALSE(m_emi->isAspectNotAsSet());
    EXPECT_FALSE(m_emi->isLanternNotAsSet());
    EXPECT_EQ(m_emi->getStatusDimBrightText(), "BRIGHT");
    EXPECT_EQ(serialUpdates(ADDRESS).back(), 0x23);
}

TEST_F(DynamicEMITest, ResultNamesOfLanternAspects)
{
    // REDX with its red lanterns is kept as STOP; HSD with its amber lanterns as LDR (dim table here).
    acknowledged(*m_emi, set(true, false, true, 1));
    EXPECT_EQ(m_emi->getAspectSetResult(1, "STOP"), RESULT_AWAITED);
    EXPECT_EQ(m_emi->getAspectSetResult(1, "REDX"), RESULT_NO_FAILURE);
    acknowledged(*m_emi, set(false, true, false, 9));
    EXPECT_EQ(m_emi->getAspectSetResult(0, "LDR"), RESULT_AWAITED);
    EXPECT_EQ(m_emi->getAspectSetResult(0, "HSD"), RESULT_NO_FAILURE);

    // A Test of HSD stands for LDR as well; its result sets both.
    acknowledged(*m_emi, test(false, false, 9));
    EXPECT_EQ(m_emi->getAspectTestResult("HSD"), RESULT_AWAITED);
    EXPECT_EQ(m_emi->getAspectTestResult("LDR"), RESULT_AWAITED);
    EXPECT_EQ(m_emi->getTestAspect(), "HSD");
    // One test result settles both names the Test stood for.
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0));
    EXPECT_EQ(m_emi->getAspectTestResult("HSD"), RESULT_NO_FAILURE);
    EXPECT_EQ(m_emi->getAspectTestResult("LDR"), RESULT_NO_FAILURE);
    // Each command is notified before its acknowledgement, and the result after both.
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x20, 0x21, 0x20, 0x21, 0x24, 0x21, 0x26}));
}

TEST_F(DynamicEMITest, AcknowledgementMustComplementTheLastCommandJustBeforeIt)
{
    const DataPacket fifty = set(false, false, true, 5);
    serial(*m_emi, fifty);
    // One byte complemented, the other not.
    serial(*m_emi, frame(ADDRESS, 0x21, 0xFF, emiData2(false, false, true, 5)));
    // A matching acknowledgement after another frame (a status request) applies nothing either.
    serial(*m_emi, frame(ADDRESS, 0x22, 0, 0));
    serial(*m_emi, ackOf(fifty));
    // A frame that fails its checks in between also breaks the pair.
    serial(*m_emi, fifty);
    serial(*m_emi, frame(ADDRESS, 0x23, 0, 0, true));
    serial(*m_emi, ackOf(fifty));
    // None of the three attempts above applied the Set of 50: its result is untouched, nothing is
    // pending and the aspect is still OFF.
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_emi->isSetPending());
    EXPECT_EQ(m_emi->getSetAspect(), "OFF");
    // Only the matching acknowledgements are notified (with 0x21 alone).
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x21, 0x21}));
}

TEST_F(DynamicEMITest, StatusReplyComparesWithTheSetAndCountsWhatDiffers)
{
    // Set of 50, bright (data 0x25).
    acknowledged(*m_emi, set(false, false, true, 5));
    EXPECT_FALSE(m_emi->isAspectNotAsSet()) << "nothing is compared while the Set is pending";
    // Shown: OFF with red lanterns, dim, flasher sync and lamp failures.
    serial(*m_emi, status(0xC0, emiData2(true, false, false, 0)));
    EXPECT_TRUE(m_emi->isAspectNotAsSet());
    EXPECT_TRUE(m_emi->isLanternNotAsSet());
    EXPECT_TRUE(m_emi->isDimBrightInverted());
    EXPECT_TRUE(m_emi->isLampFailure());
    EXPECT_TRUE(m_emi->isFlasherSyncFailure());
    EXPECT_FALSE(m_emi->isHeaterFailure());
    EXPECT_EQ(m_emi->getStatusAspectText(), "OFF (00H)");
    EXPECT_EQ(m_emi->getStatusRedLanternsText(), "ON");
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_FAILURE);
    for (int counter :
         {EMIStatistics::FlasherSyncFailures, EMIStatistics::LampFailures, EMIStatistics::RedLanternNotAsSet,
          EMIStatistics::DimBrightInverted, EMIStatistics::AspectNotAsSet})
        EXPECT_EQ(count(counter), 1u) << counter;
    EXPECT_EQ(count(EMIStatistics::AmberLanternNotAsSet), 0u);
    // Address 0 also shows this serial failure; the IP test below finds 0 there for a device kept
    // by name.
    EXPECT_EQ(EMIStatistics::getInstance()->getCount(0, EMIStatistics::AspectNotAsSet), 1u);

    // A new Set acknowledged makes the next reply the one compared, not an older one.
    acknowledged(*m_emi, set(false, false, false, 0));
    serial(*m_emi, status(0, 0x20));
    EXPECT_FALSE(m_emi->isAspectNotAsSet());
    EXPECT_EQ(m_emi->getAspectSetResult(0, "OFF"), RESULT_NO_FAILURE);
}

TEST_F(DynamicEMITest, BlankStatusReportsTheHeaterInsteadOfDimBright)
{
    // A reply of 0x00 has no bright bit; for this blank aspect the device records a heater failure
    // instead of a dim/bright inversion.
    serial(*m_emi, status(0, 0x00));
    EXPECT_EQ(m_emi->getStatusDimBrightText(), "N/A");
    EXPECT_TRUE(m_emi->isHeaterFailure());
    EXPECT_FALSE(m_emi->isDimBrightInverted());
    EXPECT_EQ(count(EMIStatistics::HeaterFailures), 1u);
    EXPECT_EQ(count(EMIStatistics::DimBrightInverted), 0u);
    // The flag follows each reply, but the counter only grows, so it stays at 1.
    serial(*m_emi, status(0, 0x20));
    EXPECT_FALSE(m_emi->isHeaterFailure());
    EXPECT_EQ(count(EMIStatistics::HeaterFailures), 1u);
}

TEST_F(DynamicEMITest, TestResultsAndTheFailuresTheyCount)
{
    // Second data byte other than 0 and 0xFF: failed, but nothing is counted.
    acknowledged(*m_emi, test(false, false, 5));
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0x01));
    EXPECT_EQ(m_emi->getAspectTestResult("50"), RESULT_FAILURE);
    EXPECT_EQ(count(EMIStatistics::AspectTestFailures), 0u);

    // 0xFF counts an aspect failure and the per-aspect counter of its SAC (10, index 9).
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0xFF));
    EXPECT_EQ(count(EMIStatistics::AspectTestFailures), 1u);
    EXPECT_EQ(EMIStatistics::getInstance()->getAspectCount(ADDRESS, 9), 1u);

    // The failure counted follows the lantern bits of the command sent last.
    acknowledged(*m_emi, test(true, false, 0));
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0xFF));
    EXPECT_EQ(count(EMIStatistics::RedLanternTestFailures), 1u);
    EXPECT_EQ(m_emi->getAspectTestResult(" Red Lanterns"), RESULT_FAILURE);
    acknowledged(*m_emi, test(false, true, 0));
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0xFF));
    EXPECT_EQ(count(EMIStatistics::AmberLanternTestFailures), 1u);

    // An aspect of SAC 0 counts the aspect failure alone: no per-aspect counter is touched.
    acknowledged(*m_emi, test(false, false, 12));
    serial(*m_emi, frame(ADDRESS, 0x26, 0, 0xFF));
    EXPECT_EQ(count(EMIStatistics::AspectTestFailures), 2u);
    // Sums the per-aspect counters at address 0 over 62 slots. Only the earlier SAC failure
    // appears, so the SAC 12 failure added no per-aspect count.
    uint64_t aspectTotal = 0;
    for (int i = 0; i < 62; ++i)
        aspectTotal += EMIStatistics::getInstance()->getAspectCount(0, i);
    EXPECT_EQ(aspectTotal, 1u);
}

TEST_F(DynamicEMITest, DeviceModificationReplyAndItsText)
{
    std::string software;
    std::string stores;
    EXPECT_EQ(m_emi->getDeviceModificationText(software, stores), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(software, "Software Modification: Unknown");
    EXPECT_EQ(stores, "Stores Type Number: Unknown");
    // In the 0x31 reply the first data byte becomes the stores type (12H) and the second the
    // software modification (3AH).
    serial(*m_emi, frame(ADDRESS, 0x31, 0x12, 0x3A));
    EXPECT_EQ(m_emi->getDeviceModificationText(software, stores), RESULT_NO_FAILURE);
    EXPECT_EQ(software, "Software Modification: 3AH");
    EXPECT_EQ(stores, "Stores Type Number: 12H");
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x31}));
}

TEST_F(DynamicEMITest, HdlcResultsAndTheirTexts)
{
    std::string text;
    EXPECT_EQ(m_emi->getSetCorrectlyText(text), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(text, "Set Correctly: Unknown");
    // The first argument gives the flags behind the texts below; the second is the SAC, shown as
    // "2AH".
    m_emi->setSetResult(0x0F, 0x2A);
    EXPECT_TRUE(m_emi->isConnected());
    EXPECT_TRUE(m_emi->isResponding());
    EXPECT_EQ(m_emi->getSetCorrectlyText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Set Correctly: Yes");
    EXPECT_EQ(m_emi->getAspectAdaptedText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Aspect Adapted: Yes");
    EXPECT_EQ(m_emi->getDeviceFaultyText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Device Faulty: Yes");
    EXPECT_EQ(m_emi->getSetResultDimBrightText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Dim/Bright: Bright");
    EXPECT_EQ(m_emi->getSetResultSacText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "SAC: 2AH");
    // With no flags, Set Correctly reads No and the result fails.
    m_emi->setSetResult(0x00, 0x01);
    EXPECT_EQ(m_emi->getSetCorrectlyText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Set Correctly: No");

    // The argument order is the other way round from setSetResult: the SAC comes first (shown
    // "07H") and the pass byte second, where 1 reads PASS: No.
    m_emi->setTestResult(0x07, 0x01);
    EXPECT_EQ(m_emi->getTestPassText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "PASS: No");
    EXPECT_EQ(m_emi->getTestSacText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "SAC: 07H");

    std::string software;
    std::string stores;
    // Arguments are software then stores, so 0x34 and 0x12 give the texts below. This is the
    // reverse of the byte order in the 0x31 frame above.
    m_emi->setDeviceModification(0x34, 0x12);
    EXPECT_EQ(m_emi->getDeviceModificationText(software, stores), RESULT_NO_FAILURE);
    EXPECT_EQ(software, "Software Modification: 34H");
    EXPECT_EQ(stores, "Stores Type Number: 12H");
}

TEST_F(DynamicEMITest, FaultReportsSetFlagsAndTheLinkState)
{
    std::string text;
    // The last argument 0 raises the fault of the given type and 1 clears it; type 3 is the aspect
    // fault.
    m_emi->processFaultReport(FaultReport(3, ADDRESS, 3, 0x22, 0));
    EXPECT_EQ(m_emi->getAspectFaultText(text), RESULT_FAILURE);
    EXPECT_EQ(text, "Aspect: Failed");
    EXPECT_FALSE(m_emi->isConnected());
    EXPECT_FALSE(m_emi->isResponding());
    // A type the EMI keeps no flag for still recomputes the state bytes from the flags.
    m_emi->processFaultReport(FaultReport(3, ADDRESS, 2, 0, 0));
    EXPECT_FALSE(m_emi->isConnected());
    m_emi->processFaultReport(FaultReport(3, ADDRESS, 3, 0x22, 1));
    EXPECT_EQ(m_emi->getAspectFaultText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Aspect: OK");
    // With the aspect fault cleared, the same type 2 entry now leaves the device connected, so
    // that type raises no flag of its own.
    m_emi->processFaultReport(FaultReport(3, ADDRESS, 2, 0, 0));
    EXPECT_TRUE(m_emi->isConnected());
    EXPECT_TRUE(m_emi->isResponding());

    // Each fault type is paired with the text getter it drives and the wording of its fault.
    const struct {
        uint8_t type;
        int (DynamicEMI::*getter)(std::string &) const;
        const char *faulty;
    } cases[] = {
        {4, &DynamicEMI::getDimmerFaultText, "Dimmer: Failed"},
        {5, &DynamicEMI::getAmberFlasherFaultText, "Amber Flasher: Failed"},
        {6, &DynamicEMI::getFlasherSyncFaultText, "Flasher Sync: Failed"},
        {7, &DynamicEMI::getAspectDefinedText, "Aspect Defined: No"},
        {10, &DynamicEMI::getRedFlasherFaultText, "Red Flasher: Failed"},
        {13, &DynamicEMI::getLampFaultText, "Lamp: Failed"},
        {14, &DynamicEMI::getHeaterFaultText, "Heater: Failed"},
    };
    for (const auto &c : cases) {
        m_emi->processFaultReport(FaultReport(3, ADDRESS, c.type, 0, 0));
        EXPECT_EQ((m_emi.get()->*c.getter)(text), RESULT_FAILURE);
        EXPECT_EQ(text, c.faulty);
        // Clearing each flag in turn leaves no fault behind for the next case or the final check.
        m_emi->processFaultReport(FaultReport(3, ADDRESS, c.type, 0, 1));
        EXPECT_EQ((m_emi.get()->*c.getter)(text), RESULT_NO_FAILURE);
    }
    EXPECT_EQ(m_emi->getAspectDefinedText(text), RESULT_NO_FAILURE);
    EXPECT_EQ(text, "Aspect Defined: Yes");
}

TEST_F(DynamicEMITest, UnobtainableDeviceIgnoresHdlcResults)
{
    m_emi->setSetResult(0x01, 0x05);
    // Type 1 makes the device unobtainable.
    m_emi->processFaultReport(FaultReport(3, ADDRESS, 1, 0, 0));
    ASSERT_FALSE(m_emi->isConnected());
    m_emi->setSetResult(0x01, 0x05);
    m_emi->setDeviceModification(1, 2);
    EXPECT_FALSE(m_emi->isConnected());
    EXPECT_FALSE(m_emi->isResponding());
    std::string text;
    // The Set result given before the fault does not survive it, and the one given after was
    // ignored.
    EXPECT_EQ(m_emi->getSetCorrectlyText(text), RESULT_NOT_AVAILABLE);
    EXPECT_FALSE(m_emi->isDeviceModificationValid());
}

TEST_F(DynamicEMITest, ResetKeepsResultsAndLinkStateButClearsTheRecords)
{
    acknowledged(*m_emi, set(false, false, true, 5));
    // The reply shows SAC 1 against a Set of 5, so the result of 50 fails.
    serial(*m_emi, status(0, emiData2(false, false, true, 1)));
    m_emi->setSetResult(0x01, 0x05);
    ASSERT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_FAILURE);
    // Reset keeps that failure and the link state. It returns the Set to OFF, clears the
    // comparison and drops the HDLC Set result.
    m_emi->reset();
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_FAILURE);
    EXPECT_EQ(m_emi->getSetAspect(), "OFF");
    EXPECT_EQ(m_emi->getStatusDimBrightText(), "BRIGHT") << "after a reset the status counts as reported";
    EXPECT_FALSE(m_emi->isAspectNotAsSet());
    EXPECT_TRUE(m_emi->isConnected());
    std::string text;
    EXPECT_EQ(m_emi->getSetCorrectlyText(text), RESULT_NOT_AVAILABLE);
}

TEST_F(DynamicEMITest, IpMessagesAreHandledByNameAndNotifiedByAddressAndPort)
{
    addStaticByName<StaticEMI>(IP_NAME, "EMI443", 0);
    // Built by name; its address reads 0, and it starts connected but not responding.
    DynamicEMI emi(m_transponder.get(), IP_NAME, true);
    EXPECT_TRUE(emi.isConnected());
    EXPECT_FALSE(emi.isResponding());
    EXPECT_EQ(emi.getAddress(), 0);
    // The EMI443 type has no red lanterns, unlike the EMI442 used elsewhere.
    EXPECT_EQ(emi.getSetRedLanternsText(), "NOT PRESENT");

    ipAcknowledged(emi, ipMessage({0x20, 0x00, emiData2(false, false, true, 5)}));
    EXPECT_EQ(emi.getAspectSetResult(1, "50"), RESULT_AWAITED);
    // The reply shows OFF against a Set of 50, so the result fails; its first data byte raises the
    // flasher sync counter below.
    ip(emi, ipMessage({0x23, 0x80, emiData2(false, false, true, 0)}));
    EXPECT_EQ(emi.getAspectSetResult(1, "50"), RESULT_FAILURE);
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 65, WM_APP + 66, WM_APP + 68}));
    auto *stats = EMIStatistics::getInstance();
    // Counters of a named device are kept under its name, not under address 0.
    EXPECT_EQ(stats->getCountByName(IP_NAME, EMIStatistics::FlasherSyncFailures), 1u);
    EXPECT_EQ(stats->getCountByName(IP_NAME, EMIStatistics::AspectNotAsSet), 1u);
    EXPECT_EQ(stats->getCount(0, EMIStatistics::AspectNotAsSet), 0u);
}

TEST_F(DynamicEMITest, OtherLinkTypeChangesNothing)
{
    const DataPacket fifty = set(false, false, true, 5);
    // A serial frame passed as IP traffic, and an IP message passed as serial below, are both
    // ignored and not notified.
    m_emi->processRs485Message(&fifty, ltIP, DateTimestamp());
    const DataPacket ack = ackOf(fifty);
    m_emi->processRs485Message(&ack, ltIP, DateTimestamp());
    const DataPacket ipSet = ipMessage({0x20, 0x00, 0x25});
    m_emi->processIpMessage(IP_NAME, &ipSet, ltRS485, DateTimestamp());
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_NO_FAILURE);
    EXPECT_EQ(notificationCount(), 0u);
}

TEST_F(DynamicEMITest, DeviceWithoutItsOwnStaticDescriptionHasNoTables)
{
    // The address holds a message sign, and no EMI is registered under the device's name.
    addStatic<StaticEMS>(0x40, "EMS2x16", 1);
    // The description at 0x40 is a message sign, so this EMI gets no mnemonic and no tables.
    DynamicEMI emi(m_transponder.get(), 0x40);
    EXPECT_EQ(emi.getMnemonic(), "");
    EXPECT_EQ(emi.getAspectSetResult(1, "OFF"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(emi.getSetAmberLanternsText(), "");
    acknowledged(emi, frame(0x40, 0x20, 0, emiData2(false, false, true, 5)));
    EXPECT_EQ(emi.getSetAspect(), "");
    // A Set is still kept and awaited, under the empty name the missing table gives.
    EXPECT_EQ(emi.getAspectSetResult(1, ""), RESULT_AWAITED);
}

} // namespace

namespace {

// The road through the site model: the transponder hands the device the frames sent and received at
// its address, and its reset (which holds the transponder lock) resets the device, which looks up
// its static description again on the same thread.
TEST_F(DynamicEMITest, FramesAndResetArriveThroughTheTransponder)
{
    // Registers the device so the transponder forwards the frames at ADDRESS to it; the
    // registration is removed by address at the end.
    m_transponder->addDynamicSign(m_emi.get());
    const DataPacket fifty = set(false, false, true, 5);
    m_transponder->processRs485Message(&fifty, ltRS485, DateTimestamp());
    const DataPacket ack = ackOf(fifty);
    m_transponder->processRs485Message(&ack, ltRS485, DateTimestamp());
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_AWAITED);
    const DataPacket reply = status(0, emiData2(false, false, true, 5));
    m_transponder->processRs485Message(&reply, ltRS485, DateTimestamp());
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_NO_FAILURE);

    // After the reset the Set is back to OFF, the mnemonic is looked up again, and the passed
    // result of 50 is kept.
    m_transponder->reset();
    EXPECT_EQ(m_emi->getSetAspect(), "OFF");
    EXPECT_EQ(m_emi->getMnemonic(), "EMI442");
    EXPECT_EQ(m_emi->getAspectSetResult(1, "50"), RESULT_NO_FAILURE);
    m_transponder->removeDynamicSign(ADDRESS);
}

} // namespace
