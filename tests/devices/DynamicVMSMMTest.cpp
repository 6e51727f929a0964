/*
 * Tests DynamicVMSMM, a sign whose face is recalled by a chain of acknowledged 0x2B and 0x2C
 * frames carrying the face, the lantern state and a CRC. Later 0x23 status replies are checked
 * against that stored CRC. Until a message arrives, the stored CRC is 0x0FEE. The tests cover face
 * results before and after a recall, the CRC and flag counters, acknowledgements that must match
 * the frame just sent, the fault block's effect on device modification, and what reset clears. The
 * mnemonic comes from whatever static VMS description sits at the address.
 */
#include "DeviceFixture.h"

#include "devices/FaultReport.h"
#include "devices/DynamicVMSMM.h"
#include "devices/Result.h"
#include "devices/StaticVMSCIE.h"
#include "devices/StaticVMSMM.h"

namespace {

constexpr uint8_t ADDRESS = 0x30;

class DynamicVMSMMTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        addStatic<StaticVMSMM>(ADDRESS, "VMSMM", 5);
        m_vms = std::make_unique<DynamicVMSMM>(m_transponder.get(), ADDRESS);
    }
    // The stored-message recall of a face, in its serial form, then the closing frame.
    void recall(uint8_t face, bool lanterns, uint16_t crc)
    {
        // Face 5 gives 0xC5 here. In the closing frame, lanterns take bit 0x80 and the CRC's high
        // byte the rest of the first data byte: CRC 0x123 with lanterns ON gives 0x81, 0x23.
        acknowledged(*m_vms, frame(ADDRESS, 0x2B, 0xF0, static_cast<uint8_t>(0xC0 | face)));
        acknowledged(*m_vms, frame(ADDRESS, 0x2B, 0x00, 0x03));
        acknowledged(*m_vms, frame(ADDRESS, 0x2C, static_cast<uint8_t>((lanterns ? 0x80 : 0) | (crc >> 8)),
                                   static_cast<uint8_t>(crc & 0xFF)));
    }
    uint64_t count(int counter) const { return VMSStatistics::getInstance()->getCount(ADDRESS, counter); }

    std::unique_ptr<DynamicVMSMM> m_vms;
};

TEST_F(DynamicVMSMMTest, FacesStartNotSetAndUnknownFaceTextsReadAsSet)
{
    // Faces 0 to 15 start unset. faceText pads the number to two digits after a space. Face 16 is
    // not one of the sixteen, so it reads RESULT_NO_FAILURE.
    for (int face = 0; face < 16; ++face)
        EXPECT_EQ(m_vms->getFaceResult(DynamicVMS::faceText(face)), RESULT_NOT_AVAILABLE) << face;
    EXPECT_EQ(DynamicVMS::faceText(5), " FACE 05");
    EXPECT_EQ(DynamicVMS::faceText(16), " FACE 16");
    EXPECT_EQ(m_vms->getFaceResult(" FACE 16"), RESULT_NO_FAILURE);
    EXPECT_EQ(m_vms->getMultiMessageCrcText(), "0FEE");
    EXPECT_EQ(m_vms->getStatusCrcText(), "0FEE");
    EXPECT_EQ(m_vms->getMnemonic(), "VMSMM");
}

TEST_F(DynamicVMSMMTest, RecalledFaceIsAwaitedUntilTheStatusReply)
{
    // After the three acknowledged frames the message is complete and face 5 is awaited. Each
    // frame is notified together with its 0x21 acknowledgement.
    recall(5, true, 0x123);
    EXPECT_EQ(m_vms->getMultiMessageFace(), 5);
    EXPECT_TRUE(m_vms->isMultiMessageComplete());
    EXPECT_EQ(m_vms->getMultiMessageLanternsText(), "ON");
    EXPECT_EQ(m_vms->getMultiMessageCrcText(), "0123");
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_AWAITED);
    EXPECT_TRUE(m_vms->isSetPending());
    EXPECT_FALSE(m_vms->isCrcFailure()) << "no CRC failure while the message is pending";
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x2B, 0x21, 0x2B, 0x21, 0x2C, 0x21}));

    // Lamp/LED failure with the right CRC.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x41, 0x23));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_FAILURE);
    EXPECT_TRUE(m_vms->isLampLedFailure());
    EXPECT_FALSE(m_vms->isCrcFailure());
    EXPECT_EQ(count(VMSStatistics::LampLedFailures), 1u);
    EXPECT_EQ(count(VMSStatistics::ErrorinCRC), 0u);

    // Every further reply rewrites the face last set.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x01, 0x23));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_NO_FAILURE);
    // 0xB1 and 0x24 rebuild CRC 0x124, which differs from 0x123. The 0xB0 flags raise three
    // counters, and the CRC error counter rises once.
    serial(*m_vms, frame(ADDRESS, 0x23, 0xB1, 0x24));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_FAILURE);
    EXPECT_TRUE(m_vms->isCrcFailure());
    for (int counter : {VMSStatistics::LanternDimBrightFailures, VMSStatistics::MessageFaceFailures,
                        VMSStatistics::PowerFailures, VMSStatistics::ErrorinCRC})
        EXPECT_EQ(count(counter), 1u) << counter;
}

TEST_F(DynamicVMSMMTest, StatusReplyBeforeAnyMessageComparesWithTheInitialCrc)
{
    // Nothing has been recalled yet, so 0x000 is compared with the initial 0x0FEE and face 0
    // fails. The bytes 0x0F, 0xEE rebuild a matching CRC.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x00, 0x00));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 00"), RESULT_FAILURE);
    EXPECT_TRUE(m_vms->isCrcFailure());
    serial(*m_vms, frame(ADDRESS, 0x23, 0x0F, 0xEE));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 00"), RESULT_NO_FAILURE);
}

TEST_F(DynamicVMSMMTest, AcknowledgementThatDoesNotMatchChangesNothing)
{
    // The inverse of F0 C5 is 0F 3A, so the first acknowledgement does not match. The second has
    // the right bytes but is built with the fixture's last argument true. No notification is made,
    // not even for the 0x2B frame.
    serial(*m_vms, frame(ADDRESS, 0x2B, 0xF0, 0xC5));
    serial(*m_vms, frame(ADDRESS, 0x21, 0x0F, 0x3B));
    serial(*m_vms, frame(ADDRESS, 0x21, 0x0F, 0x3A, true));
    EXPECT_EQ(m_vms->getMultiMessageFace(), 0);
    EXPECT_FALSE(m_vms->isSetPending());
    EXPECT_EQ(notificationCount(), 0u);
}

TEST_F(DynamicVMSMMTest, DeviceModificationAndTheUnobtainableFault)
{
    std::string software;
    std::string stores;
    // Before any 0x31 reply, both texts read Unknown and the result is RESULT_NOT_AVAILABLE.
    EXPECT_EQ(m_vms->getDeviceModificationText(software, stores), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(software, "Software Modification: Unknown");
    EXPECT_EQ(stores, "Stores Type Number: Unknown");
    serial(*m_vms, frame(ADDRESS, 0x31, 0x12, 0x34));
    EXPECT_EQ(m_vms->getDeviceModificationText(software, stores), RESULT_NO_FAILURE);
    EXPECT_EQ(software, "Software Modification: 34H");
    EXPECT_EQ(stores, "Stores Type Number: 12H");

    // A fault report with last argument 0 blocks device modification and responding, even after
    // setSetResult. A later one with last argument 1 lets the values be stored again.
    m_vms->processFaultReport(FaultReport(64, ADDRESS, 1, 0, 0));
    EXPECT_FALSE(m_vms->isConnected());
    m_vms->setDeviceModification(0x56, 0x78);
    m_vms->setSetResult(0, 0);
    EXPECT_FALSE(m_vms->isDeviceModificationValid());
    EXPECT_FALSE(m_vms->isResponding());
    m_vms->processFaultReport(FaultReport(64, ADDRESS, 1, 0, 1));
    m_vms->setDeviceModification(0x56, 0x78);
    EXPECT_EQ(m_vms->getSoftwareModification(), 0x56);
    EXPECT_EQ(m_vms->getStoresTypeCode(), 0x78);
    EXPECT_TRUE(m_vms->isResponding());
}

TEST_F(DynamicVMSMMTest, IpMultiMessageIsAcceptedOnItsByteWiseAcknowledgement)
{
    DynamicVMSMM vms(m_transponder.get(), IP_NAME, false);
    // One IP message carries both recall parts, and its acknowledgement is compared byte by byte.
    // Flipping one bit of one byte rejects it, so only the message itself is notified.
    const DataPacket message = ipMessage({0x2C, 0xF0, 0xC3, 0x00, 0x03, 0x81, 0x23});
    ip(vms, message);
    DataPacket wrong = ipAckOf(message);
    wrong.at(6) ^= 0x80;
    ip(vms, wrong);
    EXPECT_FALSE(vms.isMultiMessageComplete());
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 66}));

    // Once resent and properly acknowledged, 0xC3 gives face 3, and 0x81, 0x23 give lanterns ON
    // with CRC 0x123.
    ip(vms, message);
    ip(vms, ipAckOf(message));
    EXPECT_TRUE(vms.isMultiMessageComplete());
    EXPECT_EQ(vms.getMultiMessageFace(), 3);
    EXPECT_TRUE(vms.getMultiMessageLanterns());
    EXPECT_EQ(vms.getMultiMessageCrcText(), "0123");
    EXPECT_EQ(vms.getFaceResult(" FACE 03"), RESULT_AWAITED);
    EXPECT_EQ(ipUpdates(), (std::vector<uint32_t>{WM_APP + 66, WM_APP + 75, WM_APP + 66}));

    // Status 0x80 0x00 counts a lantern failure, and its CRC 0x000 differs from 0x123, so the CRC
    // error counter rises too.
    ip(vms, ipMessage({0x23, 0x80, 0x00}));
    EXPECT_EQ(vms.getFaceResult(" FACE 03"), RESULT_FAILURE);
    auto *stats = VMSStatistics::getInstance();
    EXPECT_EQ(stats->getCountByName(IP_NAME, VMSStatistics::LanternDimBrightFailures), 1u);
    EXPECT_EQ(stats->getCountByName(IP_NAME, VMSStatistics::ErrorinCRC), 1u);
    // The IP-named sign has no static description, so its mnemonic is UNKNOWN.
    EXPECT_EQ(vms.getMnemonic(), "UNKNOWN");
}

TEST_F(DynamicVMSMMTest, ResetClearsFacesAndMessageButKeepsTheFaultBlock)
{
    // Unlike the CIE sign, reset here also clears face 20, which the read below it had touched.
    recall(7, false, 0x0AB);
    m_vms->processFaultReport(FaultReport(64, ADDRESS, 1, 0, 0));
    (void)m_vms->getFaceResult(" FACE 20");
    m_vms->reset();
    EXPECT_EQ(m_vms->getFaceResult(" FACE 07"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(m_vms->getFaceResult(" FACE 20"), RESULT_NOT_AVAILABLE);
    EXPECT_FALSE(m_vms->isMultiMessageComplete());
    EXPECT_EQ(m_vms->getMultiMessageFace(), 0);
    EXPECT_EQ(m_vms->getMultiMessageCrcText(), "0FEE");
    EXPECT_FALSE(m_vms->isSetPending());
    // The unobtainable fault still holds after the reset.
    m_vms->setDeviceModification(1, 2);
    EXPECT_FALSE(m_vms->isDeviceModificationValid());
    // The kept part bytes were cleared, so an acknowledgement of the old closing frame no longer matches.
    serial(*m_vms, frame(ADDRESS, 0x21, 0xFF, 0x54));
    EXPECT_FALSE(m_vms->isMultiMessageComplete());
}

TEST_F(DynamicVMSMMTest, MnemonicNeedsAVmsDescription)
{
    // A CIE description at 0x31 gives that sign its mnemonic. Nothing is registered at 0x32, so
    // that sign reads UNKNOWN.
    addStatic<StaticVMSCIE>(0x31, "VMSCIE", 5);
    DynamicVMSMM other(m_transponder.get(), 0x31);
    EXPECT_EQ(other.getMnemonic(), "VMSCIE") << "every VMS kind is a VMS description";
    DynamicVMSMM none(m_transponder.get(), 0x32);
    EXPECT_EQ(none.getMnemonic(), "UNKNOWN");
}

} // namespace
