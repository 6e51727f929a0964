/*
 * Exercises DynamicVMSCIE through the DeviceFixture helpers: frames for address 0x07 are fed in as
 * plain serial traffic or as set/acknowledgement pairs, then the set and status fields, per-face
 * results, CIE mode and VMSStatistics counters are checked. SetUp registers a StaticVMSCIE
 * description at the address before the device is built. Counters are read from the VMSStatistics
 * singleton by address or by IP name, and notifications are read through serialUpdates and
 * ipUpdates.
 */
#include "DeviceFixture.h"

#include "devices/DynamicVMSCIE.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"
#include "devices/StaticVMSCIE.h"

namespace {

// The same address keys the static description, the device and every counter lookup, so they must
// agree.
constexpr uint8_t ADDRESS = 0x07;

class DynamicVMSCIETest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        addStatic<StaticVMSCIE>(ADDRESS, "VMSCIE", 5);
        m_vms = std::make_unique<DynamicVMSCIE>(m_transponder.get(), ADDRESS);
    }
    // Reads the singleton's counter for this fixture's address.
    uint64_t count(int counter) const { return VMSStatistics::getInstance()->getCount(ADDRESS, counter); }

    std::unique_ptr<DynamicVMSCIE> m_vms;
};

TEST_F(DynamicVMSCIETest, DecodeModeSetAndStatus)
{
    // These two checks pin the fixture's encoding. ackOf turns command 0x20 into 0x21 and inverts
    // both data bytes: 0x00 becomes 0xFF and 0xA3 becomes 0x5C.
    const DataPacket set = frame(ADDRESS, 0x20, 0x00, 0xA3);
    ASSERT_EQ(set.toHexText(), "07 20 00 A3 84");
    ASSERT_EQ(ackOf(set).toHexText(), "07 21 FF 5C 85");
    // Face 3 has no result until its set is acknowledged, and then it becomes RESULT_AWAITED.
    EXPECT_EQ(m_vms->getFaceResult(" FACE 03"), RESULT_NOT_AVAILABLE);
    // With 0xA3 the device stores face 3 with lanterns ON. Both the set frame and its
    // acknowledgement are notified.
    acknowledged(*m_vms, set);
    EXPECT_EQ(m_vms->getSetFace(), 3);
    EXPECT_EQ(m_vms->getSetFaceText(), "3");
    EXPECT_EQ(m_vms->getSetLanternsText(), "ON");
    EXPECT_TRUE(m_vms->isSetPending());
    EXPECT_EQ(m_vms->getFaceResult(" FACE 03"), RESULT_AWAITED);
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x20, 0x21}));

    // The status reply names face 3, the face that was set, so the face passes and the pending set
    // clears. isMessageFailure is still raised from the same data.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x03, 0x03));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 03"), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_vms->isSetPending());
    EXPECT_TRUE(m_vms->isMessageFailure()) << "the lamp shows the status bright value";
    EXPECT_EQ(m_vms->getStatusFace(), 3);
    // Lanterns reported off although they were set.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x01, 0x03));
    // The face is the same but the lantern state disagrees with the set, so face 3 turns to
    // RESULT_FAILURE.
    EXPECT_EQ(m_vms->getFaceResult(" FACE 03"), RESULT_FAILURE);
}

TEST_F(DynamicVMSCIETest, Nmcs1ModeReadsLanternAndFlasherFailures)
{
    // In NMCS1 mode, first data byte 0x82 raises both the flasher sync and lantern flags, and each
    // counter rises once. The second byte gives face 5.
    m_vms->setCieMode(DynamicVMSCIE::cieModeNmcs1);
    EXPECT_EQ(m_vms->getCieModeText(), "NMCS1");
    serial(*m_vms, frame(ADDRESS, 0x23, 0x82, 0x05));
    EXPECT_TRUE(m_vms->isFlasherSyncFailure());
    EXPECT_TRUE(m_vms->isLanternFailure());
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_FAILURE);
    EXPECT_EQ(count(VMSStatistics::FlasherSynchFailures), 1u);
    EXPECT_EQ(count(VMSStatistics::LanternDimBrightFailures), 1u);
}

TEST_F(DynamicVMSCIETest, TransModeReadsNothingAndMarksFaceZeroAsGood)
{
    // In TRANS mode the same reply sets no flags. Only face 0 is marked good, and face 5 stays
    // unset.
    m_vms->setCieMode(DynamicVMSCIE::cieModeTrans);
    serial(*m_vms, frame(ADDRESS, 0x23, 0x82, 0x05));
    EXPECT_FALSE(m_vms->isFlasherSyncFailure());
    EXPECT_EQ(m_vms->getFaceResult(" FACE 00"), RESULT_NO_FAILURE);
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_NOT_AVAILABLE);
    // Any mode outside 0 to 2, negative values included, reads back as UNKNOWN.
    const struct {
        int mode;
        const char *text;
    } modes[] = {{0, "DECODE"}, {1, "NMCS1"}, {2, "TRANS"}, {3, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const auto &m : modes) {
        m_vms->setCieMode(m.mode);
        EXPECT_EQ(m_vms->getCieModeText(), m.text);
    }
}

// An acknowledgement is accepted only straight after its own set. The 0x22 frame in between makes
// it unmatched, so the set face stays 0 and only the 0x21 frame is notified.
TEST_F(DynamicVMSCIETest, AcknowledgementAfterAnotherFrameAcceptsNothing)
{
    const DataPacket set = frame(ADDRESS, 0x20, 0x00, 0xA3);
    serial(*m_vms, set);
    serial(*m_vms, frame(ADDRESS, 0x22, 0, 0));
    serial(*m_vms, ackOf(set));
    EXPECT_FALSE(m_vms->isSetPending());
    EXPECT_EQ(m_vms->getSetFace(), 0);
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x21}));
}

TEST_F(DynamicVMSCIETest, DeviceModificationAndFaults)
{
    // Reply 0x31 puts the stores type in the first data byte and the software modification in the
    // second, each shown in hex with an H suffix.
    serial(*m_vms, frame(ADDRESS, 0x31, 0x12, 0x34));
    std::string software;
    std::string stores;
    EXPECT_EQ(m_vms->getDeviceModificationText(software, stores), RESULT_NO_FAILURE);
    EXPECT_EQ(software, "Software Modification: 34H");
    EXPECT_EQ(stores, "Stores Type Number: 12H");

    // After this fault report, neither a new device modification nor a test result brings the sign
    // back to connected.
    m_vms->processFaultReport(FaultReport(64, ADDRESS, 1, 0, 0));
    EXPECT_FALSE(m_vms->isConnected());
    EXPECT_FALSE(m_vms->isResponding());
    m_vms->setDeviceModification(0x01, 0x02);
    EXPECT_FALSE(m_vms->isDeviceModificationValid());
    m_vms->setTestResult(0, 0);
    EXPECT_FALSE(m_vms->isConnected());
}

TEST_F(DynamicVMSCIETest, ResetRestoresTheSixteenFacesAndKeepsTheMode)
{
    m_vms->setCieMode(DynamicVMSCIE::cieModeNmcs1);
    // 0x94 gives face 20, which lies outside the sixteen faces that reset refills.
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x94)); // face 20, bright
    EXPECT_EQ(m_vms->getFaceResult(" FACE 20"), RESULT_AWAITED);
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x02));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 02"), RESULT_AWAITED);
    m_vms->reset();
    EXPECT_EQ(m_vms->getFaceResult(" FACE 02"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_vms->getFaceResult(" FACE 20"), RESULT_AWAITED) << "faces above the sixteen keep theirs";
    EXPECT_EQ(m_vms->getCieMode(), DynamicVMSCIE::cieModeNmcs1);
    EXPECT_FALSE(m_vms->isSetPending());
    EXPECT_EQ(m_vms->getSetFace(), 0);
}

TEST_F(DynamicVMSCIETest, IpSetIsMatchedOnItsDataBytes)
{
    // The IP-named sign decodes its set from the data bytes alone: 0x26 gives face 6 with lanterns
    // off. The 0x81 status then fails face 6 and counts once against the name.
    DynamicVMSCIE vms(m_transponder.get(), IP_NAME, true);
    ipAcknowledged(vms, ipMessage({0x20, 0x00, 0x26}));
    EXPECT_EQ(vms.getSetFace(), 6);
    EXPECT_FALSE(vms.getSetLanterns());
    ip(vms, ipMessage({0x23, 0x81, 0x06}));
    EXPECT_EQ(vms.getFaceResult(" FACE 06"), RESULT_FAILURE);
    EXPECT_EQ(VMSStatistics::getInstance()->getCountByName(IP_NAME, VMSStatistics::FlasherSynchFailures), 1u);
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 65, WM_APP + 66, WM_APP + 68}));
}

} // namespace
