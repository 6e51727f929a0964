/*
 * Exercises SccDevice against a simulated SDLC line. The fixture opens the device on the tap of an
 * SdlcOutstation, and each test either puts frames on that line or checks what open programmed
 * into the adapter. Every test checks the per-station HDLCStatistics counts that a send or read
 * leaves, through lineCount(station, code). Only a frame to one station makes its reply awaited;
 * broadcasts and passive monitor reads await nothing. The last two tests use a pseudo-terminal to
 * cover the tty back-end.
 */
#include "HdlcFixture.h"

#include "comms/hdlc/EmulatedSyncAdapter.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/TtyHdlcAdapter.h"
#include "support/InterruptingSignal.h"
#include "support/Patience.h"
#include "support/PtyPair.h"
#include "support/SdlcOutstation.h"
#include "support/TtyAccess.h"

#include <chrono>
#include <pty.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// The LCC-mode arguments of the main window.
constexpr int handshakeMode = 3;
constexpr int optionB = 1;

// Reads four bytes of the configuration block as one little-endian 32-bit value: bytes 0x60 0x09
// 0x00 0x00 give 0x0960, which is 2400. The top byte is widened to uint32_t before its shift, so
// that a byte of 0x80 or more is not shifted into the sign bit of a promoted int.
uint32_t block32(const SyncAdapter::ConfigBlock &block, std::size_t offset)
{
    return block[offset] | block[offset + 1] << 8 | block[offset + 2] << 16 |
           static_cast<uint32_t>(block[offset + 3]) << 24;
}

} // namespace

// The device on the tap of a simulated link: the test puts frames on the line itself.
class SccDeviceTest : public HdlcFixture {
protected:
    // The time-out is set before the device opens, and the first test expects 30 back as its reply
    // time-out. All members are built before this body runs, so the line already exists when the
    // device opens its tap.
    SccDeviceTest()
    {
        Configuration::getInstance()->setHDLCRxTimeout(30);
        EXPECT_TRUE(m_device.open());
        EXPECT_TRUE(m_line.waitForTapPeer());
    }
    // Writes to station 5, so that its reply is awaited.
    void awaitStation5() { ASSERT_TRUE(m_device.sendFrame(SDLCFrame(5, 1, FT_RR, 0, 0))); }

    // Declared before m_line, which takes it in its constructor; members are built in declaration
    // order.
    OutstationSimulator m_devices;
    SdlcOutstation m_line{m_devices, "SeaMac0", "tap"};
    // Built last, on the tap name that m_line serves, and opened in the constructor body.
    SccDevice m_device{"tap", 0, 0, handshakeMode, 0, 0, optionB};
};

TEST_F(SccDeviceTest, OpenProgramsTheLineOfTheMainWindow)
{
    const SyncAdapter &adapter = m_device.adapter();
    // 2400 is expected both from the device and as the 32-bit value at offset 48 of the block;
    // offsets 68 and 4 are read the same way.
    EXPECT_EQ(m_device.getBaudRate(), 2400u);
    EXPECT_EQ(block32(adapter.configBlock(), 48), 2400u);
    EXPECT_EQ(block32(adapter.configBlock(), 68), 0x8408u);
    EXPECT_EQ(block32(adapter.configBlock(), 4), 2u);
    EXPECT_EQ(adapter.line().rtsControl, SyncLineSettings::rtsEnable);
    EXPECT_TRUE(adapter.rts());
    EXPECT_TRUE(adapter.dtr());
    // No transmit keys were recorded, unlike the keyed device further down, which records {1, 7}.
    EXPECT_TRUE(adapter.transmitKeys().empty());
    EXPECT_EQ(m_device.getReplyTimeout(), 30u);
}

TEST_F(SccDeviceTest, AMissingAdapterFailsToOpenAndCountsItsWrites)
{
    // No adapter goes by this name, so open fails.
    SccDevice missing("absent", 0, 0, handshakeMode, 0, 0, optionB);
    EXPECT_FALSE(missing.open());
    // The failed send is still counted under station 7, once as a transmit failure and once as a
    // frame transmitted.
    EXPECT_FALSE(missing.sendFrame(SDLCFrame(7, 1, FT_SNRM, 0, 0)));
    EXPECT_EQ(lineCount(7, HDLCStatistics::TransmitFailures), 1u);
    EXPECT_EQ(lineCount(7, HDLCStatistics::FramesTransmitted), 1u);
}

TEST_F(SccDeviceTest, ABroadcastAwaitsNothing)
{
    // Address 255 is counted as FramesBroadcast under station 0 rather than as FramesTransmitted,
    // and it leaves no awaited address.
    ASSERT_TRUE(m_device.sendFrame(SDLCFrame(255, 0, FT_INFO, 0, 0, {0x47})));
    EXPECT_EQ(lineCount(0, HDLCStatistics::FramesBroadcast), 1u);
    EXPECT_EQ(lineCount(0, HDLCStatistics::FramesTransmitted), 0u);
    EXPECT_EQ(m_device.getAwaitedAddress(), 0);
    SDLCFrame frame;
    // With no station awaited, the read returns false without counting a receive time-out.
    EXPECT_FALSE(m_device.receiveFrame(frame));
    EXPECT_EQ(lineCount(0, HDLCStatistics::ReceiveTimeouts), 0u);
}

TEST_F(SccDeviceTest, RepliesAreCountedForTheAwaitedStation)
{
    // Each case gives the reply put on the line after station 5 is polled, whether its FCS is
    // spoilt, whether receiveFrame should accept it, the codes it must leave and the awaited
    // address after the read.
    struct Case {
        const char *name;
        ByteSequence reply;
        bool badFcs;
        bool valid;
        std::vector<int> codes; // counted once each for station 5
        uint8_t awaitedAfter;
    };
    // Accepted replies keep 5 as the awaited address, while the spoilt, codeless and missing ones
    // leave 0. A reply from station 9 is still counted under 5, as a receive error beside a frame
    // received.
    const Case cases[] = {
        {"its reply", {0x05, 0x73}, false, true, {HDLCStatistics::FramesReceived}, 5},
        {"another station's",
         {0x09, 0x73},
         false,
         true,
         {HDLCStatistics::ReceiveErrors, HDLCStatistics::FramesReceived},
         5},
        {"CI 255",
         {0x05, 0x30, 0x02, 0x05, 0x00, 0x01, 0xFF},
         false,
         true,
         {HDLCStatistics::InvalidCI, HDLCStatistics::FramesReceived},
         5},
        {"bad FCS", {0x05, 0x73}, true, false, {HDLCStatistics::InvalidFrames}, 0},
        {"no control code", {0x05, 0x33}, false, false, {HDLCStatistics::InvalidFrames}, 0},
        {"nothing", {}, false, false, {HDLCStatistics::ReceiveTimeouts}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are reset before each case, so no case inherits the counts of the one before.
        HDLCStatistics::destroyInstance();
        awaitStation5();
        // The "nothing" case puts no frame on the line, so the read runs out the reply time-out of
        // 30.
        if (!c.reply.empty())
            m_line.sendToTap(c.reply, c.badFcs);
        SDLCFrame frame;
        EXPECT_EQ(m_device.receiveFrame(frame), c.valid);
        // Every code in the range is checked, not only the listed ones: a code the case does not
        // name must be 0. For "another station's", that means ReceiveErrors and FramesReceived are
        // 1 and every other code is 0.
        for (int code = HDLCStatistics::FramesReceived; code < HDLCStatistics::lineCount; ++code) {
            const uint64_t expected = std::count(c.codes.begin(), c.codes.end(), code);
            EXPECT_EQ(lineCount(5, code), expected) << code;
        }
        EXPECT_EQ(m_device.getAwaitedAddress(), c.awaitedAfter);
    }
}

TEST_F(SccDeviceTest, FramesLongerThanTheBufferAreRefusedAndCounted)
{
    // One byte over maxFrameBytes is refused, and a transmit failure is counted under 5, the
    // station given as the second argument.
    const ByteSequence tooLong(SccDevice::maxFrameBytes + 1, 0x30);
    EXPECT_FALSE(m_device.writeBytes(tooLong, 5));
    EXPECT_EQ(lineCount(5, HDLCStatistics::TransmitFailures), 1u);

    awaitStation5();
    // A reply with station 5's address, padded past maxFrameBytes. The read fails, counts a
    // receive failure under 5 and leaves frameTooLong as the last error.
    ByteSequence longReply = {0x05, 0x30};
    longReply.resize(SccDevice::maxFrameBytes + 1, 0x41);
    m_line.sendToTap(longReply);
    SDLCFrame frame;
    EXPECT_FALSE(m_device.receiveFrame(frame));
    EXPECT_EQ(lineCount(5, HDLCStatistics::ReceiveFailures), 1u);
    EXPECT_EQ(m_device.getLastError(), SyncAdapter::frameTooLong);
}

TEST_F(SccDeviceTest, TheEchoOfTheHalfDuplexLineIsChecked)
{
    // This device differs from the fixture's in its fourth and fifth arguments. Its adapter must
    // be an EmulatedSyncAdapter, because the dynamic_cast to a reference throws std::bad_cast
    // otherwise.
    SccDevice echoing("tap", 0, 0, 2, 2, 0, optionB);
    ASSERT_TRUE(echoing.open());
    auto &adapter = dynamic_cast<EmulatedSyncAdapter &>(echoing.adapter());
    EXPECT_TRUE(echoing.sendFrame(SDLCFrame(5, 1, FT_RR, 0, 0)));
    // The first send, with an untouched echo, succeeds. After each spoilNextEcho the next send
    // fails, and both failures are counted as transmit errors under station 5.
    adapter.spoilNextEcho(1, -1);
    EXPECT_FALSE(echoing.sendFrame(SDLCFrame(5, 1, FT_RR, 0, 0)));
    adapter.spoilNextEcho(0, 1);
    EXPECT_FALSE(echoing.sendFrame(SDLCFrame(5, 1, FT_RR, 0, 0)));
    EXPECT_EQ(lineCount(5, HDLCStatistics::TransmitErrors), 2u);
}

TEST_F(SccDeviceTest, AKeyedTransmitWaitsBetweenKeyAndRelease)
{
    // Unlike the fixture's device, this one passes 2, 0x10 and 1 where the fixture passes zeros.
    SccDevice keyed("tap", 2, 0x10, handshakeMode, 1, 0, optionB);
    ASSERT_TRUE(keyed.open());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(keyed.sendFrame(SDLCFrame(5, 1, FT_RR, 0, 0)));
    // The send takes at least 4 ms, the wait between key and release.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4));
    EXPECT_EQ(keyed.adapter().transmitKeys(), (std::vector<uint32_t>{1, 7}));
    // The transmit time-out of 165 also becomes the adapter's constant for the total write
    // time-out.
    EXPECT_EQ(keyed.getTransmitTimeout(), 165u);
    EXPECT_EQ(keyed.adapter().timeouts().writeTotalConstant, 165u);
    // Interface mode 3 keeps the clock mode's value.
    EXPECT_EQ(keyed.adapter().configBlock()[102], 0x10);
}

// On a line of its own whose receive time-out lasts a minute, which the read must not wait out.
TEST_F(SccDeviceTest, TheMonitorReadNeverWaits)
{
    // Set before the monitor is built and opened, as the fixture does for its device, so that a
    // read waiting out the reply time-out would take guardedWaitMs and overrun promptMs.
    Configuration::getInstance()->setHDLCRxTimeout(static_cast<int>(guardedWaitMs));
    SdlcOutstation line(m_devices, "SeaMac1", "tap1");
    SccDevice monitor{"tap1", 0, 0, handshakeMode, 0, 0, optionB};
    ASSERT_TRUE(monitor.open());
    ASSERT_TRUE(line.waitForTapPeer());
    SDLCFrame frame;
    const auto start = std::chrono::steady_clock::now();
    // With nothing on the line, the passive read returns false within promptMs.
    EXPECT_FALSE(monitor.receiveFramePassive(frame));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(promptMs));
    // A frame to address 255. Once waitForFrame sees it, the passive read takes it and counts it
    // as received under station 0.
    line.sendToTap({0xFF, 0x00, 0x47});
    ASSERT_TRUE(monitor.waitForFrame(patientWaitMs));
    EXPECT_TRUE(monitor.receiveFramePassive(frame));
    EXPECT_EQ(lineCount(0, HDLCStatistics::FramesReceived), 1u);
    // A frame addressed to 6 with a spoilt FCS. The passive read rejects it and counts it as
    // invalid under station 0.
    line.sendToTap({0x06, 0x73}, true);
    ASSERT_TRUE(monitor.waitForFrame(patientWaitMs));
    EXPECT_FALSE(monitor.receiveFramePassive(frame));
    EXPECT_EQ(lineCount(0, HDLCStatistics::InvalidFrames), 1u);
}

// The monitor's wait for a frame goes on through handled signals (with SA_RESTART or without: poll
// is never restarted), and ends with the frame once it comes.
TEST_F(SccDeviceTest, TheWaitForAFrameGoesOnThroughSignals)
{
    // Runs once with a handler installed without SA_RESTART and once with it.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "SA_RESTART" : "no SA_RESTART");
        InterruptingSignal signal(restart);
        // The wait runs on its own thread. If interrupt(5) returns fewer than 5, the failure is
        // reported as an interruption having ended the wait.
        WaitingThread waiting([this] { return m_device.waitForFrame(patientWaitMs); });
        constexpr int interruptions = 5;
        EXPECT_EQ(waiting.interrupt(interruptions), interruptions) << "an interruption ended the wait";
        // Only the frame may end the wait, and result() yields what waitForFrame returned.
        m_line.sendToTap({0xFF, 0x00, 0x47});
        EXPECT_TRUE(waiting.result());
        SDLCFrame frame;
        // Reading the frame off leaves the line empty, so the next pass's wait cannot end on a
        // leftover frame.
        EXPECT_TRUE(m_device.receiveFramePassive(frame));
    }
}

// A tty back-end needs the N_HDLC line discipline; where the kernel lacks it the adapter is missing.
TEST_F(SccDeviceTest, ATtyWithoutTheHdlcLineDisciplineIsAMissingAdapter)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // openpty writes the slave's path into name, and the device opens that path later.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Discipline 13 is tried on the slave. If the kernel accepts it, the case under test cannot
    // arise here and the test is skipped.
    int discipline = 13;
    const bool available = ::ioctl(slave, TIOCSETD, &discipline) == 0;
    ::close(slave);
    if (available) {
        ::close(master);
        GTEST_SKIP() << "this kernel has N_HDLC";
    }
    // The slave descriptor is closed, but the master stays open until the end of the test and
    // keeps the pty there for the device to open.
    SccDevice tty(name, 0, 0, handshakeMode, 0, 0, optionB);
    EXPECT_FALSE(tty.open());
    EXPECT_FALSE(tty.isOpen());
    ::close(master);
}

// The adapter holds its tty exclusively only while it has it open: an open that fails half-way (no
// N_HDLC here) and a close both leave it to whoever may open it, also while something else keeps
// the tty alive.
TEST(TtyHdlcAdapterTest, TheTtyIsNotLeftExclusive)
{
    // Making the tty mode 0666 lets openAsOrdinaryUser try it after the adapter is gone.
    PtyPair pty(true);
    ASSERT_FALSE(pty.path().empty());
    ASSERT_EQ(::chmod(pty.path().c_str(), 0666), 0);
    {
        TtyHdlcAdapter adapter;
        // Without N_HDLC this open fails and only the state afterwards is checked. When it does
        // open, the tty must be exclusive until close.
        if (adapter.open(pty.path())) {
            EXPECT_EQ(ttyaccess::exclusive(pty.near()), 1);
            adapter.close();
        }
    }
    // Checked once the adapter's scope has ended, whether open failed or close ran, through pty's
    // near end, which stays open.
    EXPECT_EQ(ttyaccess::exclusive(pty.near()), 0);
    EXPECT_EQ(ttyaccess::openAsOrdinaryUser(pty.path()), 0);
}
