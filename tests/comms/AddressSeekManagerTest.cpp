#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/RecordingSink.h"
#include "support/SerialLink.h"

#include "comms/link/CommsDriver.h"
#include "comms/manager/AddressSeekManager.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the seek's Status Requests and lets the test decide each one's fate on the spot.
class SeekDriver : public CommsDriver {
public:
    SeekDriver() : CommsDriver(nullptr, nullptr) {}
    ~SeekDriver() override { stopAndWait(); }
    void send(const DataPacket &packet, bool expectReply, const std::string &) override
    {
        EXPECT_TRUE(expectReply);
        EXPECT_EQ(packet[1], 0x22);
        polled.push_back(packet[0]);
    }
    std::vector<uint8_t> polled;

protected:
    int run() override { return 0; }
};

class AddressSeekManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Signaller::setSink(sink); }
    void TearDown() override { Signaller::setSink(nullptr); }

    // Lets every request go unanswered until the seek ends (or the limit is reached).
    void failAll(AddressSeekManager &seek, std::size_t limit = 1000)
    {
        while (sink->messages().empty() && driver.polled.size() < limit)
            seek.onReplyFailed();
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    SeekDriver driver;
};

std::vector<uint8_t> range(int from, int to)
{
    std::vector<uint8_t> result;
    for (int a = from; a <= to; ++a)
        result.push_back(static_cast<uint8_t>(a));
    return result;
}

} // namespace

TEST_F(AddressSeekManagerTest, SweepsRisingAndWrapsUntilItComesBack)
{
    AddressSeekManager seek(&driver, ltRS485);
    seek.start(200);
    failAll(seek);
    std::vector<uint8_t> expected = range(200, 254);
    for (uint8_t a : range(1, 199))
        expected.push_back(a);
    EXPECT_EQ(driver.polled, expected);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].message, WM_SEEK_FAILED);
}

TEST_F(AddressSeekManagerTest, StartAddressesAtTheEdges)
{
    struct Case {
        uint8_t start;
        std::vector<uint8_t> firstPolls;
    } cases[] = {{255, {1, 2}}, {254, {254, 1}}, {0, {0, 1}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.start));
        driver.polled.clear();
        sink->clear();
        AddressSeekManager seek(&driver, ltRS485);
        seek.start(c.start);
        seek.onReplyFailed();
        EXPECT_EQ(driver.polled, c.firstPolls);
    }
}

TEST_F(AddressSeekManagerTest, SeekStartedAtZeroEndsAfterOneSweep)
{
    AddressSeekManager seek(&driver, ltRS485);
    seek.start(0);
    failAll(seek);
    std::vector<uint8_t> expected = {0};
    for (uint8_t a : range(1, 254))
        expected.push_back(a);
    EXPECT_EQ(driver.polled, expected);
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].message, WM_SEEK_FAILED);
}

TEST_F(AddressSeekManagerTest, AbortEndsWhenTheOutstandingRequestEnds)
{
    AddressSeekManager seek(&driver, ltRS485);
    seek.start(10);
    seek.onReplyFailed();
    seek.abort();
    EXPECT_TRUE(sink->messages().empty());
    seek.onReplyFailed();
    EXPECT_EQ(driver.polled, (std::vector<uint8_t>{10, 11}));
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].message, WM_SEEK_ABORTED);

    // A reply to the request that was outstanding at the stop still ends the seek with found,
    // and nothing further is asked.
    sink->clear();
    seek.start(20);
    seek.abort();
    seek.onReplyReceived(DataPacket());
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].message, WM_SEEK_FOUND);
    EXPECT_EQ(sink->messages()[0].wParam, 20);
    EXPECT_EQ(driver.polled.back(), 20);

    // A new start clears the stop: its reply is a find again.
    sink->clear();
    seek.start(30);
    seek.onReplyReceived(DataPacket());
    ASSERT_EQ(sink->messages().size(), 1u);
    EXPECT_EQ(sink->messages()[0].message, WM_SEEK_FOUND);
    EXPECT_EQ(sink->messages()[0].wParam, 30);
}

TEST_F(AddressSeekManagerTest, DriverCanBeGivenLater)
{
    AddressSeekManager seek(nullptr, ltRS485);
    seek.start(3); // nothing to send through
    seek.setDriver(&driver);
    seek.start(4);
    EXPECT_EQ(driver.polled, (std::vector<uint8_t>{4}));
}

// Runs the fake clock on while the driver's last request went to an address other than the device's,
// half a reply time-out at a time, until the seek has found the device: a silent address is passed
// after its tries, while the device's own reply wait never runs out (a step taken just as its
// request goes cannot end it alone), however late a loaded machine brings its answer.
bool seekUntilFound(SerialLink &link, FakeClock &clock, uint8_t device, int replyTimeoutMs)
{
    return waitUntil([&] {
        if (link.sink->count(WM_SEEK_FOUND) > 0)
            return true;
        DataPacket last;
        link.driver->getLastSent(last);
        if (last.getLength() > 0 && last[0] != device)
            clock.advanceMs(static_cast<uint64_t>(replyTimeoutMs / 2 + 1));
        return false;
    });
}

TEST(AddressSeekOverSerialTest, FindsTheDeviceSteppingPastSilentAddressesAndWrapping)
{
    constexpr int replyTimeoutMs = 250;
    struct Case {
        uint8_t start;
        uint8_t device;
        std::vector<uint8_t> polls;
    } cases[] = {{1, 5, {1, 2, 3, 4, 5}}, {253, 2, {253, 254, 1, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.start));
        FakeClock clock;
        SerialLink::Options options;
        options.timing = "SerialRetries=2\nSerialReplyTimeout=" + std::to_string(replyTimeoutMs) +
                         "\nInterCharacterTimeout=30\nInterPacketDelay=2\n";
        SerialLink link(options);
        OutstationSimulator::Device device;
        device.address = c.device;
        link.devices.addDevice(device);
        AddressSeekManager seek(link.driver.get(), ltRS485);
        seek.attachToDriver();
        link.start();
        // As the main window does for a seek: one retry per address.
        link.driver->setRetries(1);
        seek.start(c.start);
        ASSERT_TRUE(seekUntilFound(link, clock, c.device, replyTimeoutMs));
        for (const auto &m : link.sink->messages())
            if (m.message == WM_SEEK_FOUND) {
                EXPECT_EQ(m.wParam, c.device);
            }
        std::vector<uint8_t> polls;
        for (const auto &f : link.devices.received())
            if (polls.empty() || polls.back() != f.bytes[0])
                polls.push_back(f.bytes[0]);
        EXPECT_EQ(polls, c.polls);
        // Each silent address had its two tries.
        EXPECT_EQ(link.devices.countReceived(c.polls[0], 0x22), 2u);
        EXPECT_EQ(link.devices.countReceived(c.device, 0x22), 1u);
        link.driver->stop(5000);
    }
}

// A seek stopped while its request is outstanding still ends with found when the device answers it.
TEST(AddressSeekOverSerialTest, AStoppedSeekWhoseRequestIsAnsweredEndsWithFound)
{
    SerialLink::Options options;
    options.timing = "SerialRetries=0\nSerialReplyTimeout=" + std::to_string(SerialLink::replyTimeoutMs) +
                     "\nInterCharacterTimeout=30\nInterPacketDelay=2\n";
    SerialLink link(options);
    link.devices.addDevice({.address = 7});
    AddressSeekManager seek(link.driver.get(), ltRS485);
    seek.attachToDriver();
    link.start();
    // Stopped at once: the request to 7 is already handed to the driver and still goes out.
    seek.start(7);
    seek.abort();
    ASSERT_TRUE(link.sink->waitFor(WM_SEEK_FOUND, patientWaitMs));
    EXPECT_EQ(link.sink->count(WM_SEEK_ABORTED), 0u);
    for (const auto &m : link.sink->messages())
        if (m.message == WM_SEEK_FOUND) {
            EXPECT_EQ(m.wParam, 7);
        }
    EXPECT_EQ(link.devices.receivedCount(), 1u);
    link.driver->stop(5000);
}
