/*
 * Tests DynamicVMSSET. A set frame and its acknowledgement record the set face and lanterns. Each
 * 0x23 status reply is then judged against them and written to the face that was set. One table
 * drives each status flag bit through both a serial sign and an IP-named sign, checking the flag,
 * the face result and the counter. Other tests cover unmatched acknowledgements, device
 * modification taken from a reply or set directly under a fault report, and reset, which refills
 * only faces 0 to 15.
 */
#include "DeviceFixture.h"

#include "devices/FaultReport.h"
#include "devices/DynamicVMSSET.h"
#include "devices/Result.h"
#include "devices/StaticVMSSET.h"

namespace {

constexpr uint8_t ADDRESS = 0x44;

class DynamicVMSSETTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        addStatic<StaticVMSSET>(ADDRESS, "VMSSET", 5);
        m_vms = std::make_unique<DynamicVMSSET>(m_transponder.get(), ADDRESS);
    }
    uint64_t count(int counter) const { return VMSStatistics::getInstance()->getCount(ADDRESS, counter); }

    std::unique_ptr<DynamicVMSSET> m_vms;
};

TEST_F(DynamicVMSSETTest, AcknowledgedSetAndTheStatusReplyThatFollows)
{
    // 0x85 gives face 5 with lanterns ON. The status stays expired until a 0x23 reply arrives.
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x85));
    EXPECT_EQ(m_vms->getSetFace(), 5);
    EXPECT_EQ(m_vms->getSetLanternsText(), "ON");
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_AWAITED);
    EXPECT_TRUE(m_vms->isStatusExpired());
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x20, 0x21}));

    // Data 0x00 0x85 agrees with the set face and lanterns. The next reply, 0x05, drops the
    // lantern bit and fails face 5.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x00, 0x85));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_NO_FAILURE);
    EXPECT_FALSE(m_vms->isStatusExpired());
    EXPECT_EQ(m_vms->getStatusFace(), 5);
    EXPECT_TRUE(m_vms->getStatusLanterns());
    serial(*m_vms, frame(ADDRESS, 0x23, 0x00, 0x05));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_FAILURE);
    // The result always goes to the face that was set.
    serial(*m_vms, frame(ADDRESS, 0x23, 0x00, 0x87));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), RESULT_FAILURE);
    // Face 7, named only in a reply, never gets a result of its own.
    EXPECT_EQ(m_vms->getFaceResult(" FACE 07"), RESULT_NOT_AVAILABLE);
}

TEST_F(DynamicVMSSETTest, StatusFlagsOnEachLink)
{
    // Each case sets one bit of the first status byte and expects its flag and counter.
    // Maintenance mode never fails the face, and a dimmer fault fails it only on the IP link.
    const struct {
        uint8_t data1;
        int counter;
        int serialResult;
        int ipResult;
        bool (DynamicVMSSET::*flag)() const;
    } cases[] = {
        {0x80, VMSStatistics::FlasherSynchFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isFlasherSyncFailure},
        {0x40, VMSStatistics::LanternDimBrightFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isLanternFailure},
        {0x20, VMSStatistics::MessageFaceFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isMessageFailure},
        {0x10, VMSStatistics::LightingFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isLightingFailure},
        {0x08, VMSStatistics::DataStatusFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isDataFailure},
        {0x04, VMSStatistics::HeaterFanFailures, RESULT_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isHeaterFailure},
        {0x02, VMSStatistics::MaintenanceModeFailures, RESULT_NO_FAILURE, RESULT_NO_FAILURE,
         &DynamicVMSSET::isMaintenanceMode},
        // A dimmer fault marks the face over IP only.
        {0x01, VMSStatistics::DimmerFailures, RESULT_NO_FAILURE, RESULT_FAILURE,
         &DynamicVMSSET::isDimmerFault},
    };
    // Both signs get the same set first, so face 5 is the set face on each link. Each bit is sent
    // once, so every counter is expected to be exactly 1.
    DynamicVMSSET ipSign(m_transponder.get(), IP_NAME, true);
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x85));
    ipAcknowledged(ipSign, ipMessage({0x20, 0x00, 0x85}));
    auto *stats = VMSStatistics::getInstance();
    for (const auto &c : cases) {
        serial(*m_vms, frame(ADDRESS, 0x23, c.data1, 0x85));
        // Calls the flag getter through the member-function pointer stored in the case.
        EXPECT_TRUE((m_vms.get()->*c.flag)()) << int(c.data1);
        EXPECT_EQ(m_vms->getFaceResult(" FACE 05"), c.serialResult) << int(c.data1);
        EXPECT_EQ(count(c.counter), 1u) << int(c.data1);
        ip(ipSign, ipMessage({0x23, c.data1, 0x85}));
        EXPECT_EQ(ipSign.getFaceResult(" FACE 05"), c.ipResult) << int(c.data1);
        EXPECT_EQ(stats->getCountByName(IP_NAME, c.counter), 1u) << int(c.data1);
    }
    // These counters have no bit in the SET table and must stay at zero.
    EXPECT_EQ(count(VMSStatistics::LampLedFailures), 0u);
    EXPECT_EQ(count(VMSStatistics::PowerFailures), 0u);
    EXPECT_EQ(count(VMSStatistics::ErrorinCRC), 0u);
    EXPECT_EQ(ipUpdates().back(), WM_APP + 68);
}

TEST_F(DynamicVMSSETTest, UnmatchedAcknowledgementChangesNothingAndIsNotNotified)
{
    const DataPacket set = frame(ADDRESS, 0x20, 0x00, 0x85);
    // 0xFF inverts 0x00 but 0x85 is not inverted, so the acknowledgement is unmatched. Neither
    // frame is notified and the status does not expire.
    serial(*m_vms, set);
    serial(*m_vms, frame(ADDRESS, 0x21, 0xFF, 0x85));
    EXPECT_FALSE(m_vms->isStatusExpired());
    EXPECT_EQ(notificationCount(), 0u);
    // After a frame that fails its checks a matching acknowledgement is only notified.
    serial(*m_vms, set);
    serial(*m_vms, frame(ADDRESS, 0x23, 0, 0, true));
    serial(*m_vms, ackOf(set));
    EXPECT_FALSE(m_vms->isStatusExpired());
    EXPECT_EQ(serialUpdates(ADDRESS), (std::vector<int>{0x21}));
}

TEST_F(DynamicVMSSETTest, DeviceModificationBySerialReplyAndByHdlc)
{
    // The 0x31 reply places stores type 0x12 first and software modification 0x34 second.
    serial(*m_vms, frame(ADDRESS, 0x31, 0x12, 0x34));
    EXPECT_EQ(m_vms->getStoresTypeCode(), 0x12);
    EXPECT_EQ(m_vms->getSoftwareModification(), 0x34);
    std::string software;
    std::string stores;
    EXPECT_EQ(m_vms->getDeviceModificationText(software, stores), RESULT_NO_FAILURE);
    EXPECT_EQ(software, "Software Modification: 34H");
    EXPECT_EQ(stores, "Stores Type Number: 12H");

    // setDeviceModification takes the software modification first and the stores type second, the
    // opposite of the reply's byte order.
    DynamicVMSSET other(m_transponder.get(), 0x45);
    other.setDeviceModification(0x34, 0x12);
    EXPECT_EQ(other.getStoresTypeCode(), 0x12);
    EXPECT_EQ(other.getSoftwareModification(), 0x34);
    EXPECT_TRUE(other.isConnected());
    EXPECT_TRUE(other.isResponding());
    other.processFaultReport(FaultReport(64, 0x45, 1, 0, 0));
    other.setDeviceModification(0x34, 0x12);
    EXPECT_FALSE(other.isDeviceModificationValid());
    EXPECT_FALSE(other.isConnected());
}

TEST_F(DynamicVMSSETTest, ResetRefillsFacesZeroToFifteenOnly)
{
    // The reply's face 4 is not face 20, so face 20 fails. It then keeps that result through the
    // reset.
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x14)); // face 20: always not as set
    serial(*m_vms, frame(ADDRESS, 0x23, 0x00, 0x04));
    EXPECT_EQ(m_vms->getFaceResult(" FACE 20"), RESULT_FAILURE);
    acknowledged(*m_vms, frame(ADDRESS, 0x20, 0x00, 0x03));
    serial(*m_vms, frame(ADDRESS, 0x31, 0x01, 0x02));
    // Just before the reset, a set of face 3 left the status expired and a 0x31 reply filled the
    // modification. The reset clears both, as well as the set face.
    m_vms->reset();
    for (int face = 0; face < 16; ++face)
        EXPECT_EQ(m_vms->getFaceResult(DynamicVMS::faceText(face)), RESULT_NOT_AVAILABLE) << face;
    EXPECT_EQ(m_vms->getFaceResult(" FACE 20"), RESULT_FAILURE);
    EXPECT_FALSE(m_vms->isDeviceModificationValid());
    EXPECT_FALSE(m_vms->isStatusExpired());
    EXPECT_EQ(m_vms->getSetFace(), 0);
}

} // namespace
