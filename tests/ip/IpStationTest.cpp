/*
 * Tests a secondary IP station against the simulated outstations of IpLink. A request leaves
 * through the station, the outstation answers from the status set in link.devices, and the
 * recording manager records each reply, failure, send and unsolicited call. Each test builds its
 * own IpLink and adds a station, which connects. It then checks the manager's calls, what the
 * outstation received, the comms statistics, the logger history and the live device state. The
 * outstation runs on its own thread, so the tests wait for results with waitFor, waitForReceived
 * and waitUntil instead of checking at once.
 */
#include "support/IpLink.h"

#include "comms/link/IpSlaveLookup.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

namespace {

using Call = RecordingManager::Call;
using Bytes = std::vector<uint8_t>;

const Bytes statusRequest = {0x22, 0x00, 0x00};

// Copies the packet's bytes so they can be compared with == against literal byte vectors.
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
    // The outstation answers a status request with these two bytes after control 0x23, as the
    // reply checked below shows.
    link.devices.setStatus(1, 0x40, 0x15);
    link.addStation();
    EXPECT_TRUE(emi->isConnected());
    // The connecting message is already counted when addStation returns, but the connected one
    // arrives later, hence the wait.
    EXPECT_EQ(link.sink->count(WM_IP_CONNECTING), 1u);
    EXPECT_TRUE(IpLink::waitUntil([&] { return link.sink->count(WM_IP_CONNECTED) == 1u; }));

    link.request(statusRequest);
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
    EXPECT_EQ(bytesOf(link.manager().packets(Call::replyReceived).at(0)), (Bytes{0x23, 0x40, 0x15}));
    EXPECT_EQ(link.manager().count(Call::packetSent), 1u);
    EXPECT_EQ(link.outstations[0]->received().at(0), statusRequest);

    const std::string name = link.address();
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsRxedOK), 1u);
    EXPECT_EQ(countOf(name, CommsStatistics::PacketsReplyOK), 1u);
    // Attempt index 0: the reply came at the first try.
    EXPECT_EQ(link.statistics().getReplyAttemptCountByName(name, 0), 1u);
    // The status reply reached the device's live state.
    EXPECT_TRUE(emi->isLampFailure());
    const auto history = link.logger->getHistory();
    // One record for the request and one for the reply; history[1] is the reply.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1]->getLinkType(), ltIP);
    EXPECT_EQ(history[1]->getIpAddress(), name);
    EXPECT_EQ(history[1]->getDeviceFamily(), sfEMI);
}

TEST(IpStationTest, UnansweredRequestIsRepeatedThenFailsOnceAndReconnects)
{
    // IPRetries n: n + 1 transmissions, a failure counted at each attempt, one reply-failed call.
    for (int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        IpLink link;
        Configuration::getInstance()->setIPRetries(retries);
        Configuration::getInstance()->setIPReplyTimeout(60);
        DynamicEMI *emi = link.addEmi();
        IpSecondaryStation *station = link.addStation();
        // Makes the station take up the retries and the 60 reply time-out just set on the
        // configuration.
        station->applySettings();
        // Made silent only after the station has connected, so the connection succeeds but no
        // request is answered.
        link.devices.setSilent(1, true);

        link.request(statusRequest);
        ASSERT_TRUE(link.manager().waitFor(Call::replyFailed));
        const std::string name = link.address();
        // The last try left before the failure; the peer's own thread may read it later still.
        EXPECT_TRUE(link.outstations[0]->waitForReceived(static_cast<std::size_t>(retries + 1)));
        EXPECT_EQ(link.outstations[0]->received().size(), static_cast<std::size_t>(retries + 1));
        EXPECT_EQ(countOf(name, CommsStatistics::FailuresToReply), static_cast<uint64_t>(retries + 1));
        for (int attempt = 0; attempt <= retries; ++attempt)
            EXPECT_EQ(link.statistics().getFailureAttemptCountByName(name, attempt), 1u);
        // The failed request marks the device as not responding.
        EXPECT_FALSE(emi->isResponding());
        // The connection is made again before the listener hears of the failure.
        EXPECT_TRUE(link.outstations[0]->waitForConnections(2));
        EXPECT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected(); }));
        EXPECT_EQ(link.manager().count(Call::replyFailed), 1u);
    }
}

TEST(IpStationTest, RequestThatCannotLeaveFailsAtOnceAndIsCounted)
{
    struct Case {
        const char *name;
        bool halvern;
        bool connected;
    };
    const Case cases[] = {{"not connected", true, false}, {"no Halvern on the tester's side", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IpLink::Options options;
        options.halvern = c.halvern;
        IpLink link(options);
        // The second argument decides whether the station connects, which the "not connected" case
        // turns off.
        link.addStation(0, c.connected);
        link.request(statusRequest);
        ASSERT_TRUE(link.manager().waitFor(Call::replyFailed));
        EXPECT_EQ(countOf(link.address(), CommsStatistics::FailuresToReply), 1u);
        EXPECT_TRUE(link.outstations[0]->received().empty());
        // Nothing reached the outstation and no send was reported: the failure came before the
        // request left.
        EXPECT_EQ(link.manager().count(Call::packetSent), 0u);
    }
}

TEST(IpStationTest, SetIsAcknowledgedAndTheSignsOwnStatusReplyIsQueuedAndPassedOn)
{
    IpLink link;
    // Makes the outstation send its own status reply after each command, which reaches the manager
    // as an unsolicited message.
    link.outstations[0]->setStatusAfterCommand(true);
    link.devices.setStatus(1, 0x00, 0x11);
    IpSecondaryStation *station = link.addStation();

    link.request({0x20, 0x00, 0x11});
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
    EXPECT_EQ(bytesOf(link.manager().packets(Call::replyReceived).at(0)), (Bytes{0x21, 0xFF, 0xEE}));
    ASSERT_TRUE(link.manager().waitFor(Call::unsolicited));
    EXPECT_EQ(bytesOf(link.manager().packets(Call::unsolicited).at(0)), (Bytes{0x23, 0x00, 0x11}));
    DataPacket queued;
    // The unsolicited status reply is also queued on the station, and pops exactly once.
    ASSERT_TRUE(station->popStatusReply(queued));
    EXPECT_EQ(bytesOf(queued), (Bytes{0x23, 0x00, 0x11}));
    EXPECT_FALSE(station->popStatusReply(queued));

    // An unsolicited acknowledgement is only passed on.
    link.outstations[0]->sendPlain({0x21, 0x00, 0x00});
    // The second unsolicited call is this acknowledgement; unlike a status reply it is not queued.
    ASSERT_TRUE(link.manager().waitFor(Call::unsolicited, 2));
    EXPECT_FALSE(station->popStatusReply(queued));
}

TEST(IpStationTest, DualStationSendsOnTheConnectionOfEachAddressOnly)
{
    IpLink::Options options;
    // Three outstations: 0 and 1 form the dual station, and 2 belongs to neither connection.
    options.outstations = 3;
    IpLink link(options);
    // The third argument names outstation 1 as the second connection of this dual station.
    IpSecondaryStation *station = link.addStation(0, true, 1);
    ASSERT_TRUE(IpLink::waitUntil([&] { return station->isSecondConnected(); }));
    EXPECT_TRUE(station->isDual());

    link.request(statusRequest, 0, 1);
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
    EXPECT_EQ(link.outstations[1]->received().size(), 1u);
    EXPECT_TRUE(link.outstations[0]->received().empty());
    // An address that belongs to neither connection reaches none.
    link.request(statusRequest, 0, 2);
    link.request(statusRequest, 0, 0);
    // The second reply comes from the request to address 0, which reaches outstation 0 only.
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived, 2));
    EXPECT_TRUE(link.outstations[2]->received().empty());
    EXPECT_EQ(link.outstations[0]->received().size(), 1u);

    IpSlaveLookup lookup;
    // One call registers the station under both addresses.
    lookup.addDualStation(link.address(0), link.address(1), station);
    EXPECT_EQ(lookup.find(link.address(0)), station);
    EXPECT_EQ(lookup.find(link.address(1)), station);
    lookup.removeStation(link.address(0));
    // Removing the station under one address also drops its other address.
    EXPECT_EQ(lookup.find(link.address(1)), nullptr);
}

TEST(IpStationTest, BroadcastsReportSentOnlyWhenTheyLeft)
{
    IpLink link;
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    ASSERT_TRUE(group.isOpen());
    IpSecondaryStation *station = link.addStation();
    const DataPacket flasher(std::vector<uint8_t>{0x27, 0x01, 0x00}.data(), 3);

    // UDP: one datagram to the group; a broadcast to one address sends nothing and says so.
    station->sendBroadcast(flasher, true);
    ASSERT_TRUE(group.waitFor(1));
    EXPECT_EQ(link.manager().count(Call::broadcastSent), 1u);
    // In UDP mode a broadcast to one address is not sent and is reported as a reply failure.
    station->sendBroadcastTo(flasher, link.address());
    EXPECT_EQ(link.manager().count(Call::replyFailed), 1u);
    EXPECT_EQ(countOf(link.multicastAddress(), CommsStatistics::PacketsBroadcast), 1u);

    // TCP: the connection sends it; the group gets nothing.
    Configuration::getInstance()->setIPBroadcastMethod(0);
    station->sendBroadcastTo(flasher, link.address());
    ASSERT_TRUE(link.outstations[0]->waitForReceived(1));
    EXPECT_EQ(link.outstations[0]->received().at(0), (Bytes{0x27, 0x01, 0x00}));
    station->sendBroadcast(flasher, true);
    // In TCP mode a group broadcast is not sent and is reported as a second failure; the group
    // still has only its first datagram.
    EXPECT_EQ(link.manager().count(Call::replyFailed), 2u);
    EXPECT_EQ(group.datagrams().size(), 1u);
}

TEST(IpStationTest, ReconnectingFromNewSourcePortsAddsNoRecordsToTheTransponder)
{
    // Every connection leaves from a new source port; the records stay keyed by the configured
    // address, so the transponder keeps one record per message code however often the link drops.
    IpLink link;
    DynamicEMI *emi = link.addEmi();
    link.devices.setStatus(1, 0x40, 0x15);
    IpSecondaryStation *station = link.addStation();
    IpOutstation &peer = *link.outstations[0];
    constexpr std::size_t connections = 25;
    for (std::size_t i = 1; i <= connections; ++i) {
        link.request(statusRequest);
        ASSERT_TRUE(link.manager().waitFor(Call::replyReceived, i)) << "connection " << i;
        // The last round stops here so the station ends up connected.
        if (i == connections)
            break;
        station->disconnect();
        // Waiting for the disconnect to take hold before connecting again keeps each loop to one
        // new connection, which the peer's count checks.
        ASSERT_TRUE(IpLink::waitUntil([&] { return !station->isMainConnected(); }));
        station->connect();
        ASSERT_TRUE(peer.waitForConnections(i + 1));
        ASSERT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected() && peer.isConnected(); }));
    }
    EXPECT_TRUE(emi->isLampFailure());
    // The status request sent and the reply received: one record each, under the one name.
    EXPECT_EQ(linksite::transponder()->ipMessageCount(), 2u);
    bool valid = false;
    linksite::transponder()->isIpMessageValid(link.address(), 0x23, valid);
    EXPECT_TRUE(valid);
}
