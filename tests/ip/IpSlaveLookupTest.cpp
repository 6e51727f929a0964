#include "support/IpLink.h"

#include "comms/link/IpSlaveLookup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A loopback port where nothing listens.
std::string deadAddress()
{
    Socket probe(Socket::kindTcp);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(probe.getHandle(), reinterpret_cast<sockaddr *>(&bound), &length);
    return "127.0.0.1:" + std::to_string(ntohs(bound.sin_port));
}

// Many stations share one address here; the table needs a key of its own for each.
std::string keyOf(int n)
{
    return "127.0.1." + std::to_string(n) + ":1";
}

} // namespace

TEST(IpSlaveLookupTest, EntriesAreReplacedFoundAndRemovedByAddress)
{
    IpLink link;
    IpSecondaryStation *first = link.addStation(0, false);
    IpSecondaryStation *second = link.addStation(0, false);
    IpSlaveLookup lookup;
    EXPECT_TRUE(lookup.addStation("127.0.0.1:1", first));
    EXPECT_TRUE(lookup.addStation("127.0.0.1:1", second));
    EXPECT_TRUE(lookup.addStation("127.0.0.1:2", nullptr));
    EXPECT_EQ(lookup.find("127.0.0.1:1"), second);
    EXPECT_EQ(lookup.find("127.0.0.1:2"), nullptr);
    lookup.removeAddress("127.0.0.1:1");
    EXPECT_EQ(lookup.find("127.0.0.1:1"), nullptr);
}

TEST(IpSlaveLookupTest, ConnectStartAndStopAllNeverWaitOnTheNetwork)
{
    IpLink link;
    // One peer that never answers a request, one that never accepts (its backlog fills, so later
    // connects stay in progress), and a port where nothing listens.
    link.devices.setSilent(1, true);
    IpOutstation stuck(link.devices, 9, HalvernFrames::builtLibrary());
    stuck.setAccepting(false);
    const std::string dead = deadAddress();

    std::vector<std::unique_ptr<IpSecondaryStation>> stations;
    IpSlaveLookup lookup;
    lookup.setIpProcessor(link.processor.get());
    stations.push_back(
        std::make_unique<IpSecondaryStation>(link.address(), link.processor.get(), nullptr, nullptr));
    lookup.addStation(link.address(), stations.back().get());
    for (int i = 0; i < 10; ++i) {
        // Distinct texts for one address: the port with a leading zero is the same port.
        stations.push_back(
            std::make_unique<IpSecondaryStation>(dead, link.processor.get(), nullptr, nullptr));
        lookup.addStation(keyOf(i), stations.back().get());
    }
    for (int i = 0; i < 30; ++i) {
        stations.push_back(std::make_unique<IpSecondaryStation>(stuck.addressText(), link.processor.get(),
                                                                nullptr, nullptr));
        lookup.addStation(keyOf(100 + i), stations.back().get());
    }

    const auto start = Clock::now();
    lookup.startAll();
    lookup.connectAll();
    const long long startMs = msSince(start);
    // Waiting on the stuck peers' connects would take their time-out each, 30 x 3 s in all.
    EXPECT_LT(startMs, 10 * static_cast<long long>(IpConnection::connectTimeoutMs))
        << "start and connect of " << stations.size() << " stations";
    ASSERT_TRUE(IpLink::waitUntil([&] { return stations[0]->isMainConnected(); }));
    RecordingManager manager(stations[0].get(), ltIP);
    manager.attachToDriver();
    stations[0]->send(DataPacket(std::vector<uint8_t>{0x22, 0, 0}.data(), 3), true, link.address());
    ASSERT_TRUE(link.outstations[0]->waitForReceived(1));
    // A search is never held up behind the connects.
    EXPECT_EQ(lookup.find(link.address()), stations[0].get());

    // Leaving the mode: every station ends at once, whatever it was doing.
    const auto stopStart = Clock::now();
    lookup.disconnectAll();
    lookup.stopAll();
    const long long stopMs = msSince(stopStart);
    // A station that did not wake for the stop would end only at its connect's time-out.
    EXPECT_LT(stopMs, static_cast<long long>(IpConnection::connectTimeoutMs) * 5 / 6);
    for (const auto &station : stations)
        EXPECT_FALSE(station->isRunning());
    RecordProperty("startMs", static_cast<int>(startMs));
    RecordProperty("stopMs", static_cast<int>(stopMs));
}
