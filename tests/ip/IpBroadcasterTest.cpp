#include "support/IpLink.h"

#include "comms/link/IpClientDriver.h"
#include "comms/link/IpConnection.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The plain messages the group received.
std::vector<Bytes> plainDatagrams(const MulticastListener &group)
{
    HalvernFrames halvern(HalvernFrames::builtLibrary());
    std::vector<Bytes> result;
    for (const auto &datagram : group.datagrams()) {
        Bytes plain;
        if (halvern.unwrap(datagram.bytes, plain))
            result.push_back(plain);
    }
    return result;
}

// A wall clock the test sets.
struct FakeWallClock {
    std::mutex mutex;
    SystemTime now;

    void set(int minute, int second, int millisecond)
    {
        std::lock_guard<std::mutex> lock(mutex);
        now.year = 2026;
        now.month = 12;
        now.day = 14;
        now.hour = 10;
        now.minute = static_cast<uint16_t>(minute);
        now.second = static_cast<uint16_t>(second);
        now.millisecond = static_cast<uint16_t>(millisecond);
    }
    IpClientDriver::WallClock reader()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            return now;
        };
    }
};

void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

} // namespace

TEST(IpBroadcasterTest, PeriodicBroadcastsLeaveOncePerIntervalOnlyWithTheUdpMethod)
{
    IpLink::Options options;
    options.fakeClock = true;
    options.broadcasts =
        "FlasherSyncBroadcast=on\nFlasherSyncBroadcastInterval=60\nFlasherSyncBroadcastDimBright=bright\n"
        "LuminanceBroadcast=off\nIPBroadcastMethod=udp\n";
    IpLink link(options);
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    ASSERT_TRUE(group.isOpen());
    IpClientDriver broadcaster(link.processor.get(), nullptr, nullptr);
    link.wakeOnAdvance.push_back([&] { broadcaster.wakeUp(); });
    broadcaster.start(0);
    settle();
    EXPECT_TRUE(group.datagrams().empty());
    ASSERT_TRUE(link.advanceUntil(60000, [&] { return !group.datagrams().empty(); }));
    settle();
    ASSERT_EQ(plainDatagrams(group), (std::vector<Bytes>{{0x27, 0x01, 0x00}}));
    EXPECT_EQ(IpLink::statistics().getCountByName(link.multicastAddress(), CommsStatistics::PacketsBroadcast),
              1u);

    // The TCP method leaves the broadcasts to the connections.
    Configuration::getInstance()->setIPBroadcastMethod(0);
    broadcaster.applySettings();
    link.advanceMs(120000);
    settle();
    EXPECT_EQ(group.datagrams().size(), 1u);
    EXPECT_TRUE(broadcaster.stop(5000));
}

TEST(IpBroadcasterTest, MinuteSynchronisedBroadcastLeavesOnceInTheWindowAroundEachMinute)
{
    IpLink::Options options;
    options.fakeClock = true;
    options.broadcasts = "FlasherSyncBroadcast=off\nLuminanceBroadcast=ntp\nLuminanceBroadcastLevel=5\n"
                         "IPBroadcastMethod=udp\n";
    IpLink link(options);
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    FakeWallClock wall;
    // The first broadcast shows that the thread runs with its settings applied.
    wall.set(0, 59, 950);
    IpClientDriver broadcaster(link.processor.get(), nullptr, nullptr);
    broadcaster.setWallClock(wall.reader());
    broadcaster.start(0);
    ASSERT_TRUE(link.advanceUntil(1000, [&] { return !group.datagrams().empty(); }));

    struct Step {
        int second;
        int millisecond;
        uint64_t advanceMs; // fake monotonic time moved on before the step
        std::size_t expected;
    };
    const Step steps[] = {
        {30, 0, 1000, 1},                       // mid-minute: nothing
        {59, 900, 0, 1},                        // not yet in the window
        {59, 950, 0, 2},                        // in the window: one
        {59, 999, 40, 2},                       // still the same window: not again
        {0, 50, 40, 2},                         // the next second's tenth, the guard holds
        {59, 901, 60000, 3}, {0, 99, 60000, 4}, // a late thread is caught in the next second's first tenth
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.second * 1000 + step.millisecond);
        link.advanceMs(step.advanceMs);
        wall.set(0, step.second, step.millisecond);
        broadcaster.wakeUp();
        if (step.expected > group.datagrams().size()) {
            ASSERT_TRUE(group.waitFor(step.expected));
        }
        settle();
        EXPECT_EQ(group.datagrams().size(), step.expected);
    }
    EXPECT_EQ(plainDatagrams(group).at(0), (Bytes{0x2A, 0x00, 0x05}));
}

// Between broadcasts the thread sleeps until the next one is due, however far off: a settings
// change and a stop must wake it, since nothing else would before then.
TEST(IpBroadcasterTest, SettingsChangeAndStopWakeTheSleepingBroadcaster)
{
    IpLink::Options options;
    options.fakeClock = true;
    options.broadcasts = "FlasherSyncBroadcast=on\nFlasherSyncBroadcastInterval=60\nLuminanceBroadcast=off\n"
                         "IPBroadcastMethod=udp\n";
    IpLink link(options);
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    ASSERT_TRUE(group.isOpen());
    FakeWallClock wall;
    wall.set(0, 59, 950);
    IpClientDriver broadcaster(link.processor.get(), nullptr, nullptr);
    broadcaster.setWallClock(wall.reader());
    link.wakeOnAdvance.push_back([&] { broadcaster.wakeUp(); });
    broadcaster.start(0);
    // Once the first periodic broadcast has left, the thread sleeps 60 s by the clock it was given.
    ASSERT_TRUE(link.advanceUntil(60000, [&] { return group.datagrams().size() == 1; }));

    // Minute-synchronised now, in the minute's window: due once the guard after the change has
    // passed. The clock moves without waking anyone.
    Configuration::getInstance()->setFlasherSyncBroadcast(ipbroadcast::minuteSynchronised);
    broadcaster.applySettings();
    link.clock->advanceMs(IpClientDriver::lateGuardMs + 50);
    ASSERT_TRUE(group.waitFor(2));

    // Nothing due ever again: asleep until woken; the stop wakes it.
    Configuration::getInstance()->setFlasherSyncBroadcast(ipbroadcast::off);
    broadcaster.applySettings();
    settle();
    const bool stopped = broadcaster.stop(5000);
    EXPECT_TRUE(stopped);
    if (!stopped)
        broadcaster.wakeUp(); // so that the failed test still ends
    EXPECT_EQ(group.datagrams().size(), 2u);
}

TEST(IpBroadcasterTest, TcpMethodSendsThePeriodicBroadcastsOnEachConnection)
{
    IpLink::Options options;
    options.fakeClock = true;
    options.broadcasts = "FlasherSyncBroadcast=off\nLuminanceBroadcast=on\nLuminanceBroadcastInterval=10\n"
                         "LuminanceBroadcastLevel=3\nIPBroadcastMethod=tcp\n";
    options.outstations = 2;
    IpLink link(options);
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    link.addStation(0);
    link.addStation(1);
    link.advanceMs(10000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(link.outstations[i]->waitForReceived(1));
        EXPECT_EQ(link.outstations[i]->received().at(0), (Bytes{0x2A, 0x00, 0x03}));
        EXPECT_TRUE(link.manager(i).waitFor(RecordingManager::Call::broadcastSent));
    }
    settle();
    EXPECT_TRUE(group.datagrams().empty());
}

TEST(IpBroadcasterTest, MulticastSendReportsWhetherTheDatagramLeft)
{
    IpLink link;
    // The only test that sends to the default group's port.
    MulticastListener group;
    const DataPacket flasher(Bytes{0x27, 0x00, 0x00}.data(), 3);

    // A text that is no address sends to the default group; sendIpDatagram sends nothing for it.
    EXPECT_TRUE(sendIpBroadcast(flasher, "not an address", false));
    ASSERT_TRUE(group.waitFor(1));
    EXPECT_FALSE(sendIpDatagram(flasher, "not an address"));
    EXPECT_TRUE(sendIpDatagram(flasher, Configuration::defaultMulticastAddress));
    ASSERT_TRUE(group.waitFor(2));
    EXPECT_EQ(link.sink->count(WM_SEQUENCE_ENDED), 2u);

    // A group that cannot be joined sends nothing and says so; the window's sequence still ends.
    EXPECT_FALSE(sendIpBroadcast(flasher, "127.0.0.1:10002", false));
    EXPECT_EQ(link.sink->count(WM_SEQUENCE_ENDED), 3u);
    settle();
    EXPECT_EQ(group.datagrams().size(), 2u);
}
