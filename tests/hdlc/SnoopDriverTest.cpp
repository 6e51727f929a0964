/*
 * Tests SnoopDriver, which watches a line passively through an SccDevice and passes each frame to
 * processFrame. processFrame follows the station address and LCC number, counts messages per
 * station, joins multi-part requests and hands complete messages to the receiver. Two tests call
 * processFrame directly. The others start the monitor's thread on a simulated line and check that
 * stop returns within promptMs, including after the line's far end has gone.
 */
#include "HdlcFixture.h"
#include "support/Patience.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SnoopDriver.h"
#include "support/SdlcOutstation.h"

#include <chrono>
#include <memory>
#include <thread>

class SnoopDriverTest : public HdlcFixture {
protected:
    // The device is opened before any test starts the monitor built on it.
    SnoopDriverTest() { EXPECT_TRUE(m_device.open()); }
    // Stops the monitor within 5000 even when a test failed before its own stop. The destructor
    // body runs before any member is destroyed.
    ~SnoopDriverTest() override { m_monitor.stop(5000); }

    OutstationSimulator m_devices;
    SdlcOutstation m_line{m_devices, "SeaMac0", "tap"};
    SccDevice m_device{"tap", 0, 0, 3, 2, 0, 1};
    SDLCLogger m_sdlcLogger{m_sink};
    RecordingHdlcReceiver m_receiver;
    // Declared last, after the receiver, logger and device it is given.
    SnoopDriver m_monitor{m_receiver, m_sdlcLogger, m_device};
};

TEST_F(SnoopDriverTest, LearnsTheLccAndCountsPerStation)
{
    struct Case {
        const char *name;
        ByteSequence frame;
        int station;
        int lcc;
    };
    // Each case keeps the state left by the cases before it. "Outstation 6 to LCC 3" sets the LCC
    // number to 3, and "outstation 7 to address 9" leaves it there. The station follows the first
    // byte each time, and the opening broadcast leaves both values at 0.
    const Case cases[] = {
        {"broadcast before any other traffic", {0xFF, 0x00, 0x10, 12, 30, 5}, 0, 0},
        {"between 3 and 4", {0x04, 0x10, 0x04, 0x03, 0, 0, 0x20}, 4, 0},
        {"LCC 2 to outstation 6", {0x06, 0x10, 0x06, 0x02, 0, 0, 0x20}, 6, 2},
        {"outstation 6 to LCC 3", {0x06, 0x10, 0x03, 0x06, 0, 0, 0x21}, 6, 3},
        {"outstation 7 to address 9", {0x07, 0x10, 0x09, 0x07, 0, 0, 0x21}, 7, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_monitor.processFrame(SDLCFrame(c.frame, false));
        EXPECT_EQ(m_monitor.getStationAddress(), c.station);
        EXPECT_EQ(m_monitor.getLccNumber(), c.lcc);
    }
    // Only the frame from LCC 2 to outstation 6 counts 0x20 under station 6; the broadcast counts
    // its 0x10 under station 0.
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(6, 0x20), 1u);
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(0, 0x10), 1u);
    // The broadcast is handed on with its bytes unchanged.
    EXPECT_EQ(m_receiver.received().front().bytes, (ByteSequence{255, 0, 0x10, 12, 30, 5}));
}

TEST_F(SnoopDriverTest, JoinsTheRequestsOfTheLcc)
{
    // Two I-frames from LCC 2 to station 6, with N(S) 0 and 1 and CIs 0x44 and 0x40.
    m_monitor.processFrame(SDLCFrame({0x06, 0x10, 0x06, 0x02, 0, 0, 0x44, 1, 3}, false));
    m_monitor.processFrame(SDLCFrame({0x06, 0x12, 0x06, 0x02, 1, 0, 0x40, 2, 4}, false));
    m_monitor.processFrame(SDLCFrame({0x06, 0x31}, false)); // RR: lamp and frame log only
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 1u);
    // Joined as station, LCC, the last part's CI 0x40, then both parts' data in order.
    EXPECT_EQ(messages[0].bytes, (ByteSequence{6, 2, 0x40, 1, 3, 2, 4}));
    // All three frames are counted, the RR included.
    EXPECT_EQ(m_monitor.getFrameCount(), 3u);
}

TEST_F(SnoopDriverTest, FollowsBothDirectionsOfThePolledLinkAndStopsWithinAPass)
{
    // start(0) runs the monitor on its own thread, reading the fixture's device.
    ASSERT_TRUE(m_monitor.start(0));
    ASSERT_TRUE(m_line.waitForTapPeer());
    m_line.sendToTap({0x06, 0x10, 0x06, 0x02, 0, 0, 0x20});
    m_line.sendToTap({0x06, 0x30, 0x02, 0x06, 0, 0, 0x21, 0x12, 0x34});
    // Its FCS is spoilt, so it is counted as an invalid frame and nothing is handed on.
    m_line.sendToTap({0x06, 0x31}, true);
    // The two messages handed on and the spoilt frame after them counted.
    ASSERT_TRUE(waitUntil([&] {
        return m_receiver.received().size() >= 2 &&
               HDLCStatistics::getInstance()->getTotal(HDLCStatistics::InvalidFrames) >= 1;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // idle again, waiting for the line
    const auto begin = std::chrono::steady_clock::now();
    // The monitor is now waiting on an empty line, and stop must end that wait within promptMs.
    EXPECT_TRUE(m_monitor.stop(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(promptMs));
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 2u);
    // The reply from station 6 to LCC 2 is handed on with the station first and the LCC second,
    // the same layout as the request; the LCC learned is 2.
    EXPECT_EQ(messages[1].bytes, (ByteSequence{6, 2, 0x21, 0x12, 0x34}));
    EXPECT_EQ(m_monitor.getLccNumber(), 2);
    EXPECT_EQ(HDLCStatistics::getInstance()->getTotal(HDLCStatistics::InvalidFrames), 1u);
}

// A line whose far end has gone stays readable as dead: the monitor waits between its reads
// instead of spinning on it, and still stops at once.
TEST_F(SnoopDriverTest, AVanishedLineIsWaitedOnNotSpunOn)
{
    // Held by unique_ptr so that the line can be destroyed while the monitor still reads its tap.
    auto line = std::make_unique<SdlcOutstation>(m_devices, "SeaMac1", "tap1");
    SccDevice device{"tap1", 0, 0, 3, 2, 0, 1};
    ASSERT_TRUE(device.open());
    SnoopDriver monitor(m_receiver, m_sdlcLogger, device);
    ASSERT_TRUE(monitor.start(0));
    ASSERT_TRUE(line->waitForTapPeer());
    // The far end goes; from here on, reads on tap1 are counted as receive failures.
    line.reset();
    // Three idle waits' time. With idleWaitMs between reads, that adds up to a handful of
    // failures, far fewer than a loop reading without pause would make.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * SnoopDriver::idleWaitMs));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(monitor.stop(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(promptMs));
    // About one failed read per idle wait, not thousands.
    EXPECT_LE(HDLCStatistics::getInstance()->getTotal(HDLCStatistics::ReceiveFailures), 6u);

    // Without a device the wait is kept too.
    device.close();
    const auto closedAt = std::chrono::steady_clock::now();
    // On a closed device, waitForFrame returns false only after the full 20 ms, so a caller
    // looping on it still waits between tries.
    EXPECT_FALSE(device.waitForFrame(20));
    EXPECT_GE(std::chrono::steady_clock::now() - closedAt, std::chrono::milliseconds(20));
}
