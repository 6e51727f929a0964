#include "LinkFixture.h"
#include "support/Patience.h"

#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SnoopDriver.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "session/TrafficReceiver.h"
#include "support/FakeClock.h"
#include "support/RecordingDynamicSign.h"

#include <chrono>
#include <thread>

class HDLCDriverTest : public LinkFixture {
protected:
    ~HDLCDriverTest() override { m_driver.stop(5000); }
    void start()
    {
        m_driver.setLccNumber(lccNumber);
        m_lookup.connectAll();
        ASSERT_TRUE(m_device.restoreLines());
        ASSERT_TRUE(m_driver.start(0));
    }
    // The duration of a stop, in milliseconds.
    long long timedStop()
    {
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(m_driver.stop(static_cast<uint32_t>(promptMs)));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    }
    std::size_t sentTo(uint8_t address) const { return controls(address).size(); }

    HDLCDriver m_driver{m_receiver, m_lookup};
};

TEST_F(HDLCDriverTest, PollsTheEnabledStationsInTurn)
{
    m_lookup.enable(5);
    m_lookup.enable(6);
    start();
    ASSERT_TRUE(m_line.waitForConnected(5));
    ASSERT_TRUE(m_line.waitForConnected(6));
    ASSERT_TRUE(waitUntil([&] { return sentTo(5) >= 5 && sentTo(6) >= 5; }));
    EXPECT_LT(timedStop(), promptMs);
    const auto frames = m_line.received();
    // Every station gets one step before the other gets its next.
    for (std::size_t i = 2; i + 1 < frames.size(); ++i)
        EXPECT_NE(frames[i].address, frames[i + 1].address) << i;
}

TEST_F(HDLCDriverTest, RequestsCarryTheMessageSequenceNumbers)
{
    m_lookup.enable(5);
    std::vector<int> numbers;
    for (int i = 0; i < 257; ++i) {
        numbers.push_back(m_driver.getSequenceNumber());
        ByteSequence field;
        ByteSequence message;
        HDLCMsgEncoder::encodeReset(field, message, 5, lccNumber, 0, static_cast<uint8_t>(numbers.back()));
        m_driver.sendMessage(lccNumber, field, message, 5);
    }
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[2], 2);
    EXPECT_EQ(numbers[255], 255);
    EXPECT_EQ(numbers[256], 1);
    EXPECT_EQ(station(5).queuedCount(), 257u);

    // Not enabled: logged and handed to the site, never queued.
    ByteSequence field;
    ByteSequence message;
    HDLCMsgEncoder::encodeReset(field, message, 7, lccNumber, 0, 0);
    m_driver.sendMessage(lccNumber, field, message, 7);
    EXPECT_EQ(station(7).queuedCount(), 0u);
    const auto logged = m_receiver.messages();
    ASSERT_EQ(logged.size(), 258u);
    EXPECT_EQ(logged.back().bytes, (ByteSequence{7, lccNumber, 0x36}));
    EXPECT_TRUE(logged.back().sent);
    EXPECT_EQ(logged.back().lcc, lccNumber);
}

// LCC mode end to end: requests reach the simulator's devices through the link, and the replies
// reach the devices of the site model.
TEST_F(HDLCDriverTest, SetTestAndStatusReachTheSiteModel)
{
    Logger logger(nullptr, nullptr, nullptr);
    TrafficReceiver traffic(&logger);
    TPRProcessor processor(traffic, m_sdlcLogger);
    processor.setLccNumber(lccNumber);
    m_lookup.createStations(&processor);
    HDLCDriver driver(traffic, m_lookup);
    COBS::getInstance()->addLCC(lccNumber, "LCC");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(lccNumber);
    lcc->addTransponder(5, "T5");
    std::shared_ptr<Transponder> transponder = lcc->getTransponder(5);
    RecordingDynamicSign sign(transponder.get(), 1);
    transponder->addDynamicSign(&sign);
    OutstationSimulator::Device device;
    device.address = 1;
    device.status1 = 0x05;
    device.status2 = 0x07;
    device.testResult1 = 0x02;
    m_devices.addDevice(device);

    m_lookup.enable(5);
    m_lookup.connectAll();
    driver.setLccNumber(lccNumber);
    ASSERT_TRUE(driver.start(0));
    ByteSequence field;
    ByteSequence message;
    HDLCMsgEncoder::encodeSetDevices(field, message, 5, lccNumber, 0, 0, 1, 0x09);
    driver.sendMessage(lccNumber, field, message, 5);
    HDLCMsgEncoder::encodeTestDevices(field, message, 5, lccNumber, 0, 1, 1, 0x00);
    driver.sendMessage(lccNumber, field, message, 5);
    HDLCMsgEncoder::encodeRequestDeviceStatusData(field, message, 5, lccNumber, 0, 2, 1);
    driver.sendMessage(lccNumber, field, message, 5);
    ASSERT_TRUE(waitUntil([&] { return sign.callCount() >= 2; }));
    driver.stop(5000);
    transponder->removeDynamicSign(1);

    EXPECT_EQ(m_line.messages(5, 0x40), (std::vector<SdlcOutstation::Bytes>{{1, 0x09}}));
    std::vector<std::string> kinds;
    for (const auto &call : sign.calls())
        kinds.push_back(call.kind);
    // The test result and the device status come back over the link to the device.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "test"), kinds.end());
    EXPECT_EQ(sign.calls().back().kind, "set");
    EXPECT_EQ(sign.calls().back().bytes, (std::vector<uint8_t>{0x05, 0x07}));
    bool testLogged = false;
    for (const auto &entry : logger.getHistory())
        testLogged = testLogged || entry->getRawBytes() == ByteSequence{5, lccNumber, 0x29, 1, 0x02, 0};
    EXPECT_TRUE(testLogged);
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(5, 0x46), 1u);
}

TEST_F(HDLCDriverTest, SiteDataGoesInPartsAndLongRepliesAreJoined)
{
    m_lookup.enable(5);
    start();
    std::vector<int> values(100);
    for (int i = 0; i < 100; ++i)
        values[static_cast<std::size_t>(i)] = i;
    ByteSequence parts[HDLCMsgEncoder::maxParts];
    ByteSequence message;
    int count = 0;
    ASSERT_TRUE(
        HDLCMsgEncoder::encodeSiteData(parts, message, 5, lccNumber, 0, 0, values.data(), 100, 68, count));
    ASSERT_EQ(count, 2);
    ASSERT_TRUE(m_line.waitForConnected(5)); // a new link drops what the station held
    m_line.queueReply(5, 0x46, 0x45, SdlcOutstation::Bytes(150, 0x11));
    m_driver.sendMessages(lccNumber, parts, count, message, 5);
    ASSERT_TRUE(waitUntil([&] { return m_receiver.received().size() >= 2; }));
    m_driver.stop(5000);

    const auto site = m_line.messages(5, 0x39);
    ASSERT_EQ(site.size(), 1u);
    EXPECT_EQ(site[0], SdlcOutstation::Bytes(message.begin() + 3, message.end()));
    const auto received = m_receiver.received();
    EXPECT_EQ(received[0].bytes.size(), 3u + 150u);
    EXPECT_EQ(received[0].bytes[2], 0x46);
    EXPECT_EQ(received[1].bytes, (ByteSequence{5, lccNumber, 0x39})); // the site data acknowledged
}

TEST_F(HDLCDriverTest, ThePeriodicBroadcastIsLoggedAndSentEachPeriod)
{
    FakeClock clock;
    Configuration *settings = Configuration::getInstance();
    settings->setFlasherSyncBroadcast(0);
    settings->setFlasherSyncBroadcastInterval(60);
    settings->setFlasherSyncBroadcastDimBright(1);
    m_driver.applySettings();
    m_lookup.enable(5);
    start();
    ASSERT_TRUE(m_line.waitForConnected(5));
    EXPECT_TRUE(m_receiver.messages().empty());
    clock.advanceMs(60'000);
    ASSERT_TRUE(waitUntil([&] { return !controls(255).empty(); }));
    m_driver.stop(5000);
    const auto logged = m_receiver.messages();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].bytes, (ByteSequence{255, lccNumber, 0x48}));
    EXPECT_EQ(logged[0].lcc, -1);
}

// With nothing to poll the thread sleeps until its broadcast is due, and a stop ends the sleep at
// once. Each period's broadcast is logged and waits in the broadcast queue, which holds at most
// maxQueuedBroadcasts; nothing goes on the line. (The fake clock moves while the thread is stopped:
// a sleeping thread wakes on the real clock.)
TEST_F(HDLCDriverTest, WithNothingEnabledTheBroadcastsWaitBoundedAndStopIsPrompt)
{
    FakeClock clock;
    Configuration *settings = Configuration::getInstance();
    settings->setFlasherSyncBroadcast(0);
    settings->setFlasherSyncBroadcastInterval(0); // clamped to a second
    m_driver.applySettings();
    EXPECT_EQ(m_driver.getBroadcastPeriod(), HDLCDriver::minBroadcastPeriodMs);
    for (std::size_t queued = 1; queued <= HDLCDriver::maxQueuedBroadcasts; ++queued) {
        SCOPED_TRACE(queued);
        clock.advanceMs(HDLCDriver::minBroadcastPeriodMs);
        start();
        ASSERT_TRUE(waitUntil([&] { return SecondaryStation::broadcastCount() == queued; }));
        EXPECT_LT(timedStop(), promptMs);
    }
    // Full: a further period's broadcast is neither queued nor logged.
    clock.advanceMs(HDLCDriver::minBroadcastPeriodMs);
    start();
    waitUntil([&] { return m_receiver.messages().size() > HDLCDriver::maxQueuedBroadcasts; }, 200);
    EXPECT_LT(timedStop(), promptMs);
    EXPECT_EQ(SecondaryStation::broadcastCount(), HDLCDriver::maxQueuedBroadcasts);
    EXPECT_EQ(m_receiver.messages().size(), HDLCDriver::maxQueuedBroadcasts);
    EXPECT_EQ(m_line.receivedCount(), 0u);

    // A minute to the next broadcast: the stop ends that sleep rather than wait it out.
    settings->setFlasherSyncBroadcastInterval(static_cast<int>(guardedWaitMs / 1000));
    m_driver.applySettings();
    SecondaryStation::clearBroadcasts();
    clock.advanceMs(guardedWaitMs);
    start();
    ASSERT_TRUE(waitUntil([&] { return SecondaryStation::broadcastCount() == 1; }));
    EXPECT_LT(timedStop(), promptMs) << "stopped in its sleep until the next period";
}

TEST_F(HDLCDriverTest, StopIsPromptWhileAReplyIsAwaited)
{
    Configuration::getInstance()->setHDLCRxTimeout(static_cast<int>(guardedWaitMs));
    m_device.open();
    SecondaryStation::setDefaultReplyTimeout(guardedWaitMs);
    m_line.setSilent(5, true);
    m_lookup.enable(5);
    start();
    ASSERT_TRUE(m_line.waitForReceived(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // well into the reply wait
    EXPECT_LT(timedStop(), promptMs);
}

// The monitor on the tap of a link the driver polls sees the requests and the replies.
TEST_F(HDLCDriverTest, TheMonitorOnTheTapFollowsThePolledLink)
{
    SccDevice tap("tap", 0, 0, 3, 2, 0, 1);
    ASSERT_TRUE(tap.open());
    RecordingHdlcReceiver heard;
    SnoopDriver monitor(heard, m_sdlcLogger, tap);
    ASSERT_TRUE(monitor.start(0));
    ASSERT_TRUE(m_line.waitForTapPeer());
    m_lookup.enable(6);
    start();
    ASSERT_TRUE(m_line.waitForConnected(6));
    ByteSequence field;
    ByteSequence message;
    HDLCMsgEncoder::encodeStationStatusRequest(field, message, 6, lccNumber, 0, 0);
    m_driver.sendMessage(lccNumber, field, message, 6);
    ASSERT_TRUE(waitUntil([&] { return heard.received().size() >= 2; }));
    m_driver.stop(5000);
    monitor.stop(5000);
    const auto messages = heard.received();
    EXPECT_EQ(messages[0].bytes, (ByteSequence{6, lccNumber, 0x20}));
    EXPECT_EQ(ByteSequence(messages[1].bytes.begin(), messages[1].bytes.begin() + 3),
              (ByteSequence{6, lccNumber, 0x21}));
    EXPECT_EQ(monitor.getLccNumber(), lccNumber);
    EXPECT_GE(monitor.getFrameCount(), 4u); // SNRM, UA, the request and its reply
}

TEST_F(HDLCDriverTest, NoPeriodicBroadcastWhenOffOrByTimeServer)
{
    FakeClock clock;
    // On at first: switching it off must stop the timer the first settings started.
    Configuration::getInstance()->setFlasherSyncBroadcast(HDLCDriver::broadcastOn);
    m_driver.applySettings();
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Configuration::getInstance()->setFlasherSyncBroadcast(mode);
        Configuration::getInstance()->setFlasherSyncBroadcastInterval(60);
        m_driver.applySettings();
        start();
        clock.advanceMs(120'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_LT(timedStop(), promptMs);
        EXPECT_TRUE(m_receiver.messages().empty());
        EXPECT_EQ(SecondaryStation::broadcastCount(), 0u);
    }
}
