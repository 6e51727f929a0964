#include "support/IpLink.h"

#include "comms/link/IpClientDriver.h"
#include "comms/link/IpConnection.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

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

// A wall clock the test sets. Its reads are counted: the thread's first one comes after it has
// started and armed its timers, so that a move of the fake clock from then on is not lost on it.
class FakeWallClock {
public:
    void set(int minute, int second, int millisecond)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now.year = 2026;
        m_now.month = 12;
        m_now.day = 14;
        m_now.hour = 10;
        m_now.minute = static_cast<uint16_t>(minute);
        m_now.second = static_cast<uint16_t>(second);
        m_now.millisecond = static_cast<uint16_t>(millisecond);
    }
    bool waitForFirstRead()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_read.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return m_reads > 0; });
    }
    IpClientDriver::WallClock reader()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_reads;
            m_read.notify_all();
            return m_now;
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_read;
    SystemTime m_now;
    int m_reads = 0;
};

// A wall clock that runs on with the steady clock from where the test set it, and that the test can
// step (as a time service or the user sets the clock) without waking the thread that reads it.
class RunningWallClock {
public:
    void set(int minute, int second, int millisecond)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_base = std::chrono::steady_clock::now();
        m_baseMs = (minute * 60 + second) * 1000 + millisecond;
    }
    void step(int milliseconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_baseMs += milliseconds;
    }
    // Milliseconds into the hour.
    long long nowMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return nowMsLocked();
    }
    // Waits until the clock has been read more than `reads` times.
    bool waitForReads(int reads)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_read.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return m_reads > reads; });
    }
    int reads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reads;
    }
    IpClientDriver::WallClock reader()
    {
        return [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_reads;
            m_read.notify_all();
            const long long ms = ((nowMsLocked() % 3600000) + 3600000) % 3600000;
            SystemTime now;
            now.year = 2026;
            now.month = 12;
            now.day = 16;
            now.hour = 10;
            now.minute = static_cast<uint16_t>(ms / 60000);
            now.second = static_cast<uint16_t>(ms / 1000 % 60);
            now.millisecond = static_cast<uint16_t>(ms % 1000);
            return now;
        };
    }

private:
    long long nowMsLocked() const
    {
        return m_baseMs + std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - m_base)
                              .count();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_read;
    std::chrono::steady_clock::time_point m_base = std::chrono::steady_clock::now();
    long long m_baseMs = 0;
    int m_reads = 0;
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
    FakeWallClock wall;
    IpClientDriver broadcaster(link.processor.get(), nullptr, nullptr);
    broadcaster.setWallClock(wall.reader());
    link.wakeOnAdvance.push_back([&] { broadcaster.wakeUp(); });
    broadcaster.start(0);
    ASSERT_TRUE(wall.waitForFirstRead());
    settle();
    EXPECT_TRUE(group.datagrams().empty());
    link.advanceMs(60000);
    ASSERT_TRUE(group.waitFor(1));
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
    ASSERT_TRUE(wall.waitForFirstRead());
    link.advanceMs(1000);
    ASSERT_TRUE(group.waitFor(1));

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

// The wall clock may be set while the thread sleeps towards the minute's window, and nothing wakes
// the thread when it is: a step forward brings the window nearer than the thread planned, and one
// made a second or more before the window must not lose the minute's broadcast.
TEST(IpBroadcasterTest, MinuteBroadcastLeavesInItsWindowAfterTheWallClockIsSetWhileTheThreadSleeps)
{
    IpLink::Options options;
    options.broadcasts = "FlasherSyncBroadcast=ntp\nLuminanceBroadcast=off\nIPBroadcastMethod=udp\n";
    IpLink link(options);
    MulticastListener group(IpLink::multicastGroup, link.multicastPort);
    ASSERT_TRUE(group.isOpen());
    RunningWallClock wall;
    IpClientDriver broadcaster(link.processor.get(), nullptr, nullptr);
    broadcaster.setWallClock(wall.reader());
    broadcaster.start(0);

    struct Case {
        int startMs; // the wall clock's second and millisecond when the thread goes to sleep
        int stepMs;  // made just after, leaving the window a second or more away
    };
    const Case cases[] = {{58200, 500}, {53000, 5000}, {57000, -3000}};
    constexpr long long windowEndMs = 60000 + IpClientDriver::earlyMillisecond;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.stepMs) + " ms at " + std::to_string(c.startMs));
        // A thread that a busy machine holds past the window's 200 ms misses the minute whatever it
        // planned; the case is tried again then. A thread that slept through the step misses it
        // every time. A step that the busy machine let the test make only when the window was less
        // than a second away is not the case: that try is let pass and made again.
        bool sent = false;
        int tries = 0;
        for (int attempt = 0; attempt < 10 && tries < 3 && !sent; ++attempt) {
            const std::size_t before = group.datagrams().size();
            wall.set(0, c.startMs / 1000, c.startMs % 1000);
            const int reads = wall.reads();
            broadcaster.wakeUp();
            ASSERT_TRUE(wall.waitForReads(reads)); // it has looked, and sleeps
            wall.step(c.stepMs);
            if (wall.nowMs() + 1000 >= 59000 + IpClientDriver::lateMillisecond) {
                const long long pastWindowMs = windowEndMs + 200 - wall.nowMs();
                if (pastWindowMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pastWindowMs));
                settle();
                continue;
            }
            ++tries;
            // Until a while after the window: a broadcast missed now would come a minute later.
            const long long waitMs = windowEndMs + 1000 - wall.nowMs();
            sent = group.waitFor(before + 1, static_cast<int>(waitMs));
            if (sent) {
                // Sent in the window, once.
                const long long at = wall.nowMs();
                EXPECT_GE(at, 59000 + IpClientDriver::lateMillisecond);
                settle();
                EXPECT_EQ(group.datagrams().size(), before + 1);
            }
        }
        ASSERT_GT(tries, 0) << "the step never came a second before the window";
        EXPECT_TRUE(sent) << "no broadcast around the minute";
    }
    EXPECT_TRUE(broadcaster.stop(5000));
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
    ASSERT_TRUE(wall.waitForFirstRead());
    link.advanceMs(60000);
    ASSERT_TRUE(group.waitFor(1));
    EXPECT_EQ(group.datagrams().size(), 1u);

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
