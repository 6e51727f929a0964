#include "support/IpLink.h"

#include "comms/link/IpSlaveLookup.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

namespace {

using Call = RecordingManager::Call;
using Bytes = std::vector<uint8_t>;

const Bytes statusRequest = {0x22, 0x00, 0x00};

Bytes bytesOf(const DataPacket &packet)
{
    return Bytes(packet.getData(), packet.getData() + packet.getLength());
}

uint64_t countOf(const std::string &name, int counter)
{
    return IpLink::statistics().getCountByName(name, counter);
}

} // namespace

TEST(IpStationTest, StatusRequestIsAnsweredLoggedCountedAndChangesTheLiveDevice)
{
    IpLink link;
    DynamicEMI *emi = link.addEmi();
    link.devices.setStatus(1, 0x40, 0x15);
    link.addStation();
    EXPECT_TRUE(emi->isConnected());

    link.request(statusRequest);
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
    EXPECT_EQ(bytesOf(link.manager().packets(Call::replyReceived).at(0)), (Bytes{0x23, 0x40, 0x15}));
    EXPECT_EQ(link.manager().count(Call::packetSent), 1u);
    EXPECT_EQ(link.outstations[0]->received().at(0), statusRequest);

    const std::string name = link.address();
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsRxedOK), 1u);
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsReplyOK), 1u);
    EXPECT_EQ(link.statistics().getReplyAttemptCountByName(name, 0), 1u);
    // The status reply reached the device's live state.
    EXPECT_TRUE(emi->isLampFailure());
    const auto history = link.logger->getHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1]->getLinkType(), ltIP);
    EXPECT_EQ(history[1]->getIpAddress(), name);
    EXPECT_EQ(history[1]->getDeviceFamily(), sfEMI);
}
