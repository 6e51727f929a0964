#include "support/Patience.h"
#include "support/SerialLink.h"

#include "comms/codec/ControlField.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/LogEntry.h"
#include "core/settings/Messages.h"
#include "core/settings/SerialPortNotice.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "statistics/CommsStatistics.h"
#include "support/FakeClock.h"
#include "support/FakeSerialLine.h"
#include "support/ForwardingSerialLine.h"
#include "support/GatedSerialLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Call = RecordingManager::Call;
using Bytes = OutstationSimulator::Bytes;
using Stats = CommsStatistics;

Bytes frame(uint8_t a, uint8_t c, uint8_t d1, uint8_t d2)
{
    return OutstationSimulator::frame(a, c, d1, d2);
}

Bytes bytesOf(const DataPacket &packet)
{
    return Bytes(packet.getData(), packet.getData() + packet.getLength());
}

void settle(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

OutstationSimulator::Device emi(uint8_t address, uint8_t status1 = 0, uint8_t status2 = 0)
{
    OutstationSimulator::Device device;
    device.address = address;
    device.status1 = status1;
    device.status2 = status2;
    return device;
}

SerialLink::Options withTiming(const std::string &timing)
{
    SerialLink::Options options;
    options.timing = timing;
    return options;
}

// Waits until every pass the driver began before the call has ended and the devices have taken in
// every frame written until then: two frames that need no answer, to an address where nothing
// answers, go out one after the other (a pass takes one request), and the second reaches the
// devices behind everything written before it. The manager hears of both as sent.
constexpr uint8_t nobody = 99;
bool driverAndLineCaughtUp(SerialLink &link)
{
    const std::size_t sent = link.manager->count(Call::packetSent);
    const std::size_t heard = link.devices.countReceived(nobody, 0x20);
    link.manager->sendFrame(frame(nobody, 0x20, 0, 0), false);
    if (!link.manager->waitFor(Call::packetSent, sent + 1))
        return false;
    link.manager->sendFrame(frame(nobody, 0x20, 0, 0), false);
    return link.manager->waitFor(Call::packetSent, sent + 2) &&
           waitUntil([&] { return link.devices.countReceived(nobody, 0x20) == heard + 2; });
}

bool siteHasMessage(uint8_t address, uint8_t code)
{
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    std::shared_ptr<Transponder> transponder = lcc ? lcc->getTransponder(0) : nullptr;
    bool valid = false;
    if (transponder)
        transponder->isMessageValid(address, code, valid);
    return valid;
}

// CPU time of one thread of this process, in microseconds.
long threadCpuUs(uint32_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return (utime + stime) * 1000000L / sysconf(_SC_CLK_TCK);
}

} // namespace

TEST(Rs485DriverTiming, BitsPerCharacterCountStartParityAndStopBits)
{
    struct Case {
        int dataBits, parity, stopBits;
        uint32_t bits;
    } cases[] = {{8, 2, 0, 11}, {8, 0, 0, 10}, {7, 0, 0, 9}, {7, 1, 2, 11}, {8, 3, 1, 12}, {5, 0, 0, 7}};
    for (const Case &c : cases)
        EXPECT_EQ(Rs485Driver::bitsPerCharacter(c.dataBits, c.parity, c.stopBits), c.bits)
            << c.dataBits << " " << c.parity << " " << c.stopBits;
    EXPECT_EQ(Rs485Driver::transmitTimeMs(5, 11, 2400), 27u);
    EXPECT_EQ(Rs485Driver::writeTimeoutMs(11, 2400), 293u);
    // A baud rate the settings got wrong does not divide by zero.
    EXPECT_GT(Rs485Driver::transmitTimeMs(5, 11, 0), 0u);
}

TEST(Rs485DriverTest, StatusRequestIsAnsweredCountedLoggedAndSeenBySiteModel)
{
    // The link's reply wait, which a loaded machine cannot outlast: the request goes out once.
    SerialLink link;
    link.devices.addDevice(emi(5, 0x40, 0x00)); // lamp failure reported
    DynamicEMI *device = link.addEmi(5);
    ASSERT_FALSE(device->isLampFailure());
    link.start();

    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    EXPECT_EQ(bytesOf(link.manager->packets(Call::replyReceived)[0]), frame(5, 0x23, 0x40, 0x00));
    EXPECT_EQ(link.manager->count(Call::packetSent), 1u);
    EXPECT_EQ(link.manager->count(Call::unsolicited), 0u);
    EXPECT_EQ(link.devices.countReceived(5, 0x22), 1u);

    ASSERT_TRUE(waitUntil([&] { return link.logged(LogEntry::received) == 1; }));
    EXPECT_EQ(link.logged(LogEntry::transmitted), 1u);
    EXPECT_EQ(link.logger->getHistory()[1]->getMnemonic(), "EMI");
    EXPECT_TRUE(device->isLampFailure());
    EXPECT_TRUE(siteHasMessage(5, 0x22));
    EXPECT_TRUE(siteHasMessage(5, 0x23));

    Stats &stats = SerialLink::statistics();
    EXPECT_EQ(stats.getCount(5, Stats::PacketsTxed), 1u);
    EXPECT_EQ(stats.getCount(5, Stats::PacketsRxedOK), 1u);
    EXPECT_EQ(stats.getCount(5, Stats::PacketsReplyOK), 1u);
    EXPECT_EQ(stats.getReplyAttemptCount(5, 0), 1u);
    EXPECT_EQ(stats.getCount(5, Stats::FailuresToReply), 0u);

    DataPacket sent, received;
    link.driver->getLastSent(sent);
    link.driver->getLastReceived(received);
    EXPECT_EQ(bytesOf(sent), frame(5, 0x22, 0, 0));
    EXPECT_EQ(bytesOf(received), frame(5, 0x23, 0x40, 0x00));
    EXPECT_FALSE(link.driver->hadLineError());
}

TEST(Rs485DriverTest, SetIsAcknowledgedWithComplementedData)
{
    SerialLink link;
    link.devices.addDevice(emi(9));
    link.start();
    link.manager->sendFrame(frame(9, 0x20, 0x00, 0x25), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    EXPECT_EQ(bytesOf(link.manager->packets(Call::replyReceived)[0]), frame(9, 0x21, 0xFF, 0xDA));
}

TEST(Rs485DriverTest, UnansweredRequestGoesOutOncePlusRetriesAndFailsOnce)
{
    for (int retries : {0, 1, 3}) {
        SCOPED_TRACE(retries);
        SerialLink link(
            withTiming("SerialRetries=" + std::to_string(retries) +
                       "\nSerialReplyTimeout=30\nInterCharacterTimeout=20\nInterPacketDelay=2\n"));
        link.start();
        link.manager->sendFrame(frame(12, 0x22, 0, 0), true);
        ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
        settle(80); // a further repeat or failure would show by now
        ASSERT_TRUE(driverAndLineCaughtUp(link));
        EXPECT_EQ(link.devices.countReceived(12, 0x22), static_cast<std::size_t>(1 + retries));
        EXPECT_EQ(link.manager->count(Call::replyFailed), 1u);
        EXPECT_EQ(link.manager->count(Call::packetSent), static_cast<std::size_t>(3 + retries));
        Stats &stats = SerialLink::statistics();
        EXPECT_EQ(stats.getCount(12, Stats::FailuresToReply), 1u);
        EXPECT_EQ(stats.getCount(12, Stats::PacketsTxed), static_cast<uint64_t>(1 + retries));
        EXPECT_EQ(stats.getFailureAttemptCount(12, retries), 1u);
    }
}

TEST(Rs485DriverTest, ReplyToARepeatIsCountedAtItsAttempt)
{
    // The reply time-out runs out when the test says so, once: the repeat's answer is awaited for
    // as long as it takes.
    FakeClock clock;
    SerialLink link;
    link.devices.addDevice(emi(5));
    OutstationSimulator::Shaping lost;
    lost.drop = true;
    link.devices.queueShaping(lost);
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    // The manager hears of the request once the reply wait has begun.
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
    ASSERT_TRUE(link.devices.waitForReceived(1));
    clock.advanceMs(SerialLink::replyTimeoutMs);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    EXPECT_EQ(link.devices.countReceived(5, 0x22), 2u);
    EXPECT_EQ(link.manager->count(Call::replyFailed), 0u);
    Stats &stats = SerialLink::statistics();
    EXPECT_EQ(stats.getReplyAttemptCount(5, 1), 1u);
    EXPECT_EQ(stats.getCount(5, Stats::FailuresToReply), 0u);
}

TEST(Rs485DriverTest, InterCharacterTimeoutCutsFrames)
{
    // The configured time-out, far over the 6 ms a driver would use without it: gaps ten times
    // that stay within one frame, and a gap three times the setting ends one. A busy machine that
    // holds the device's thread or the driver's for a while neither cuts the first frame nor joins
    // the pieces of the second.
    SerialLink link(withTiming(
        "SerialRetries=0\nSerialReplyTimeout=60000\nInterCharacterTimeout=1000\nInterPacketDelay=2\n"));
    link.devices.addDevice(emi(5, 0x00, 0x11));
    OutstationSimulator::Shaping under;
    under.gapsUs = {60000, 60000, 60000, 60000};
    OutstationSimulator::Shaping over;
    over.gapsUs = {0, 0, 3000000};
    link.devices.queueShaping(under);
    link.devices.queueShaping(over);
    link.start();

    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(waitUntil([&] {
        return link.manager->count(Call::replyReceived) + link.manager->count(Call::unsolicited) > 0;
    }));
    ASSERT_EQ(link.manager->count(Call::unsolicited), 0u) << "the reply was cut";
    ASSERT_EQ(link.manager->count(Call::replyReceived), 1u);
    EXPECT_EQ(bytesOf(link.manager->packets(Call::replyReceived)[0]), frame(5, 0x23, 0x00, 0x11));

    // A gap over the time-out after the third byte: a three-byte frame, then a two-byte one.
    link.manager->clear();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited, 2));
    const std::vector<DataPacket> pieces = link.manager->packets(Call::unsolicited);
    const Bytes whole = frame(5, 0x23, 0x00, 0x11);
    EXPECT_EQ(bytesOf(pieces[0]), Bytes(whole.begin(), whole.begin() + 3));
    EXPECT_EQ(bytesOf(pieces[1]), Bytes(whole.begin() + 3, whole.end()));
    EXPECT_EQ(SerialLink::statistics().getCount(5, Stats::ShortPackets), 1u);
    EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
}

TEST(Rs485DriverTest, BadFramesAreCountedLoggedPassedOnAndKeptFromTheSiteModel)
{
    struct Case {
        const char *name;
        OutstationSimulator::Shaping shaping;
        int counter;
    };
    OutstationSimulator::Shaping corrupt;
    corrupt.corruptCheck = true;
    OutstationSimulator::Shaping shortFrame;
    shortFrame.length = 3;
    const Case cases[] = {{"check byte", corrupt, Stats::PacketsWithBadChecksum},
                          {"short", shortFrame, Stats::ShortPackets}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reply wait ends only when the test says so: the bad frame surely comes within it.
        FakeClock clock;
        // The device writes each frame whole: the short one is ended by a gap the line cannot close.
        SerialLink link(withTiming(
            "SerialRetries=0\nSerialReplyTimeout=300\nInterCharacterTimeout=50\nInterPacketDelay=2\n"));
        link.devices.addDevice(emi(5, 0x40, 0));
        DynamicEMI *device = link.addEmi(5);
        link.devices.queueShaping(c.shaping);
        link.start();
        link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
        ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
        // Not the reply: the time-out runs on.
        EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
        clock.advanceMs(300);
        ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
        EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
        Stats &stats = SerialLink::statistics();
        EXPECT_EQ(stats.getCount(5, c.counter), 1u);
        EXPECT_EQ(stats.getCount(5, Stats::PacketsRxedOK), 1u);
        EXPECT_EQ(stats.getCount(5, Stats::PacketsReplyOK), 0u);
        EXPECT_EQ(link.logged(LogEntry::received), 1u);
        EXPECT_FALSE(siteHasMessage(5, 0x23));
        EXPECT_FALSE(device->isLampFailure());
    }
}

TEST(Rs485DriverTest, IllegalControlCodeIsCountedAndPassedOn)
{
    SerialLink link;
    link.start();
    link.outstation->sendUnsolicited(frame(6, 0x99, 1, 2));
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
    Stats &stats = SerialLink::statistics();
    EXPECT_EQ(stats.getCount(6, Stats::PacketsWithBadControl), 1u);
    EXPECT_EQ(stats.getMessageCount(6, 0x99), 1u);
    EXPECT_FALSE(siteHasMessage(6, 0x99));
}

TEST(Rs485DriverTest, UnsolicitedFrameWhileAReplyIsAwaited)
{
    SerialLink link;
    link.devices.addDevice(emi(5));
    OutstationSimulator::Shaping late;
    late.delayMs = 60;
    late.unsolicitedFirst = {frame(6, 0x23, 0, 1)};
    link.devices.queueShaping(late);
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    ASSERT_EQ(link.manager->count(Call::unsolicited), 1u);
    EXPECT_EQ(bytesOf(link.manager->packets(Call::unsolicited)[0]), frame(6, 0x23, 0, 1));
    const auto records = link.manager->records();
    EXPECT_EQ(records.back().call, Call::replyReceived);
    // A good unsolicited frame still reaches the site model.
    EXPECT_TRUE(siteHasMessage(6, 0x23));
}

TEST(Rs485DriverTest, PeriodicBroadcastIsHeldBackWhileAReplyIsAwaited)
{
    FakeClock clock;
    SerialLink::Options options;
    options.timing =
        "SerialRetries=0\nSerialReplyTimeout=5000\nInterCharacterTimeout=10\nInterPacketDelay=2\n";
    options.broadcasts = "FlasherSyncBroadcast=on\nFlasherSyncBroadcastInterval=1\nLuminanceBroadcast=off\n";
    SerialLink link(options);
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    // Heard of once the reply wait has begun.
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));

    clock.advanceMs(3000); // three periods fall due while the reply is awaited
    settle(60);
    EXPECT_EQ(link.devices.countReceived(255, 0x27), 0u);

    link.outstation->sendUnsolicited(frame(5, 0x23, 0, 0)); // the awaited reply
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    ASSERT_TRUE(waitUntil([&] { return link.devices.countReceived(255, 0x27) == 1; }));
    settle(60);
    EXPECT_EQ(link.devices.countReceived(255, 0x27), 1u) << "one of each kind at most";
    const auto frames = link.devices.received();
    EXPECT_EQ(frames.back().bytes, frame(255, 0x27, 0, 0));
    // Counted and logged once written: the devices may have it first.
    ASSERT_TRUE(waitUntil([&] { return link.logged(LogEntry::transmitted) == 2; }));
    EXPECT_EQ(SerialLink::statistics().getCount(255, Stats::PacketsBroadcast), 1u);
    EXPECT_EQ(link.manager->count(Call::broadcastSent), 0u) << "periodic broadcasts are not the manager's";

    clock.advanceMs(1000);
    ASSERT_TRUE(waitUntil([&] { return link.devices.countReceived(255, 0x27) == 2; }));
}

TEST(Rs485DriverTest, ManagerBroadcastGoesOutWithoutAwaitingAReply)
{
    SerialLink link;
    link.start();
    link.manager->sendBroadcastFrame(frame(255, 0x2A, 1, 7));
    ASSERT_TRUE(link.manager->waitFor(Call::broadcastSent));
    ASSERT_TRUE(link.devices.waitForReceived(1));
    EXPECT_EQ(link.devices.received()[0].bytes, frame(255, 0x2A, 1, 7));
    EXPECT_EQ(SerialLink::statistics().getCount(255, Stats::PacketsBroadcast), 1u);
    EXPECT_EQ(link.manager->count(Call::packetSent), 0u);
}

TEST(Rs485DriverTest, LostMultiMessagePartSendsTheRestartFrame)
{
    // The reply time-out runs out when the test says so, once: every other answer is awaited for
    // as long as it takes.
    FakeClock clock;
    SerialLink link(withTiming("SerialRetries=2\nSerialReplyTimeout=150\nInterCharacterTimeout=" +
                               std::to_string(SerialLink::interCharacterTimeoutMs) +
                               "\nInterPacketDelay=2\n"));
    link.devices.addDevice(emi(9));
    OutstationSimulator::Shaping lost;
    lost.drop = true;
    link.devices.queueShaping(lost);
    link.start();

    link.manager->sendFrame(frame(9, 0x2B, 0x41, 0x42), true);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
    clock.advanceMs(150);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    // The part went once; then the restart frame, whose acknowledgement is the reply.
    EXPECT_EQ(link.devices.countReceived(9, 0x2B), 1u);
    const auto frames = link.devices.received();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes, frame(9, 0x2C, 0, 0));
    EXPECT_EQ(bytesOf(link.manager->packets(Call::replyReceived)[0]), frame(9, 0x21, 0xFF, 0xFF));
    EXPECT_TRUE(link.driver->isMultiMessageRestart());
    EXPECT_TRUE(link.devices.multiMessageData(9).empty());
    link.driver->clearMultiMessageRestart();
    EXPECT_FALSE(link.driver->isMultiMessageRestart());

    // The message then goes through whole.
    link.manager->clear();
    link.manager->sendFrame(frame(9, 0x2B, 0x41, 0x42), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    link.manager->sendFrame(frame(9, 0x2C, 0x80, 0x12), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived, 2));
    ASSERT_EQ(link.devices.completedMultiMessages(9).size(), 1u);
    EXPECT_EQ(link.devices.completedMultiMessages(9)[0], (Bytes{0x41, 0x42}));
}

TEST(Rs485DriverTest, LostMultiMessagePartWithoutRetriesFailsAtOnceAfterTheRestartFrame)
{
    SerialLink link(
        withTiming("SerialRetries=0\nSerialReplyTimeout=40\nInterCharacterTimeout=10\nInterPacketDelay=2\n"));
    link.devices.addDevice(emi(9));
    OutstationSimulator::Shaping lost;
    lost.drop = true;
    link.devices.queueShaping(lost);
    link.start();
    link.manager->sendFrame(frame(9, 0x2B, 0x41, 0x42), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
    ASSERT_TRUE(link.devices.waitForReceived(2));
    EXPECT_EQ(link.devices.received()[1].bytes, frame(9, 0x2C, 0, 0));
    // The restart frame's acknowledgement is not awaited: it comes unsolicited.
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
    EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
    EXPECT_FALSE(link.driver->isMultiMessageRestart());
    EXPECT_EQ(SerialLink::statistics().getCount(9, Stats::FailuresToReply), 1u);
}

// What the driver said about its port, in order, with the reason of each.
std::vector<std::pair<SerialPortNotice, int>> portNotices(const RecordingSink &sink)
{
    std::vector<std::pair<SerialPortNotice, int>> notices;
    for (const auto &message : sink.messages())
        if (message.message == WM_SERIAL_PORT_STATE) {
            EXPECT_EQ(message.wParam, SerialLink::port);
            notices.emplace_back(serialPortNoticeKind(message.lParam), serialPortNoticeError(message.lParam));
        }
    return notices;
}

bool waitForNotices(const RecordingSink &sink, std::size_t n, int timeoutMs = patientWaitMs)
{
    return waitUntil([&] { return portNotices(sink).size() >= n; }, timeoutMs);
}

// The port vanishes while in use and comes back behind the same path (as a USB converter's by-id
// name does): the loss is told once, a command meanwhile says that the port is not open, and the
// driver's own look (at most a second later) opens it again and says so. No new mode, no settings
// applied.
TEST(Rs485DriverTest, APortThatComesBackIsOpenedAgainAndSaysSo)
{
    SerialLink link(
        withTiming("SerialRetries=1\nSerialReplyTimeout=" + std::to_string(SerialLink::replyTimeoutMs) +
                   "\nInterCharacterTimeout=" + std::to_string(SerialLink::interCharacterTimeoutMs) +
                   "\nInterPacketDelay=2\n"));
    link.devices.addDevice(emi(5));
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    EXPECT_TRUE(portNotices(*link.sink).empty());

    link.outstation->closePort();
    ASSERT_TRUE(waitForNotices(*link.sink, 1));
    const std::size_t loggedBefore = link.logged(LogEntry::transmitted);
    link.manager->clear();
    // Nothing can answer now: the exchange runs out its tries quickly.
    link.driver->setReplyTimeout(150);
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
    link.driver->setReplyTimeout(SerialLink::replyTimeoutMs);
    EXPECT_EQ(link.logged(LogEntry::transmitted), loggedBefore) << "nothing was written";
    EXPECT_EQ(SerialLink::statistics().getCount(5, Stats::PacketsTxed), 1u);
    EXPECT_EQ(SerialLink::statistics().getCount(5, Stats::FailuresToReply), 0u);
    using N = SerialPortNotice;
    EXPECT_EQ(portNotices(*link.sink), (std::vector<std::pair<N, int>>{{N::gone, 0}, {N::notOpen, ENOENT}}));

    // No busy loop while the port is gone.
    const uint32_t tid = link.driver->getThreadId();
    const long before = threadCpuUs(tid);
    settle(300);
    const long used = threadCpuUs(tid) - before;
    EXPECT_LT(used, 150000) << "the driver thread used " << used << " us of CPU in 300 ms";

    // Back: the driver finds it, and the next command goes out.
    ASSERT_TRUE(link.outstation->reopen());
    ASSERT_TRUE(waitForNotices(*link.sink, 3));
    EXPECT_EQ(portNotices(*link.sink)[2], std::make_pair(N::open, 0));
    link.manager->clear();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));

    // Gone and back again without a command: the driver looks for it by itself.
    link.outstation->closePort();
    ASSERT_TRUE(waitForNotices(*link.sink, 4));
    ASSERT_TRUE(link.outstation->reopen());
    ASSERT_TRUE(waitForNotices(*link.sink, 5));
    EXPECT_EQ(portNotices(*link.sink)[3], std::make_pair(N::gone, 0));
    EXPECT_EQ(portNotices(*link.sink)[4], std::make_pair(N::open, 0));
    link.manager->clear();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    EXPECT_EQ(portNotices(*link.sink).size(), 5u);
}

// A port that is gone is looked for once a second, by the driver's own look and by commands alike: a
// stream of commands (a seek, a script's sends) looked for it before each one, many times a second,
// with a warning each time. Commands meanwhile still say that the port is not open.
TEST(Rs485DriverTest, AVanishedPortIsLookedForOnceASecond)
{
    FakeClock clock;
    SerialLink::Options options;
    options.fakeLine = true;
    SerialLink link(options);
    link.start();
    using N = SerialPortNotice;
    link.fake->setOpenable(false, ENOENT);
    link.fake->vanish();
    ASSERT_TRUE(waitForNotices(*link.sink, 1));
    EXPECT_EQ(portNotices(*link.sink)[0], std::make_pair(N::gone, 0));
    // The first look comes at once.
    ASSERT_TRUE(waitUntil([&] { return link.fake->openAttempts() == 2; }));
    const int before = link.fake->openAttempts();

    std::size_t sent = 0;
    // Commands that need no reply; the second one's end shows that the pass of the first, with its
    // look at the port, is over.
    const auto commands = [&](int n) {
        for (int i = 0; i < n; ++i) {
            link.manager->sendFrame(frame(5, 0x20, 0, 1), false);
            ASSERT_TRUE(link.manager->waitFor(Call::packetSent, ++sent));
        }
    };
    for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        clock.advanceMs(Rs485Driver::reopenIntervalMs - 1);
        commands(3);
        EXPECT_EQ(link.fake->openAttempts(), before + second - 1) << "looked for before its second was up";
        clock.advanceMs(1);
        ASSERT_TRUE(waitUntil([&] { return link.fake->openAttempts() == before + second; }));
        commands(2);
        EXPECT_EQ(link.fake->openAttempts(), before + second);
    }
    EXPECT_EQ(link.fake->openCount(), 1) << "never found";
    const auto notices = portNotices(*link.sink);
    EXPECT_EQ(std::count(notices.begin(), notices.end(), std::make_pair(N::notOpen, ENOENT)), 15);

    // Back: a command a second after the last look finds it.
    link.fake->setOpenable(true);
    clock.advanceMs(Rs485Driver::reopenIntervalMs);
    link.manager->sendFrame(frame(5, 0x20, 0, 1), false);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent, ++sent));
    EXPECT_EQ(link.fake->openCount(), 2);
    EXPECT_TRUE(link.fake->waitForWrites(1));
}

// A port that cannot be opened is told once with its reason; every command then says that the port
// is not open; applying unchanged settings does not tell the same failure again, while new settings
// do.
TEST(Rs485DriverTest, PortThatCannotBeOpenedIsToldWithItsReasonAndNothingCountsAsSent)
{
    SerialLink::Options options;
    options.timing = "SerialRetries=1\nSerialReplyTimeout=20\nInterCharacterTimeout=10\nInterPacketDelay=2\n";
    options.portPath = "/nonexistent/quarnel-tty";
    SerialLink link(options);
    link.start();
    using N = SerialPortNotice;
    ASSERT_TRUE(waitForNotices(*link.sink, 1));
    EXPECT_EQ(portNotices(*link.sink)[0], std::make_pair(N::cannotOpen, ENOENT));

    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
    EXPECT_EQ(link.manager->count(Call::packetSent), 2u);
    uint64_t generation = link.manager->applyDriverSettings();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));
    EXPECT_EQ(portNotices(*link.sink),
              (std::vector<std::pair<N, int>>{{N::cannotOpen, ENOENT}, {N::notOpen, ENOENT}}))
        << "one notice for the command, none for its repeat or for the same failure again";
    EXPECT_EQ(link.sink->count(WM_PACKET_SENT), 0u);
    EXPECT_EQ(link.logger->getHistory().size(), 0u);
    Stats &stats = SerialLink::statistics();
    EXPECT_EQ(stats.getCount(5, Stats::PacketsTxed), 0u);
    EXPECT_EQ(stats.getCount(5, Stats::FailuresToReply), 0u);

    Configuration::getInstance()->setBaudRate(9600);
    generation = link.manager->applyDriverSettings();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));
    EXPECT_EQ(portNotices(*link.sink).size(), 3u);
    EXPECT_EQ(serialPortNoticeText(SerialLink::port, "/nonexistent/quarnel-tty", N::cannotOpen, ENOENT),
              "Serial port COM7 (/nonexistent/quarnel-tty) cannot be opened: No such file or directory - no "
              "device at this path (not plugged in, or a wrong [Ports] entry)");
}

// A device the user may not open: the notice carries the refusal, whose text names the group.
TEST(Rs485DriverTest, ARefusedPortIsToldAsARefusal)
{
    SerialLink::Options options;
    options.fakeLine = true;
    SerialLink link(options);
    link.fake->setOpenable(false, EACCES);
    link.start();
    ASSERT_TRUE(waitForNotices(*link.sink, 1));
    EXPECT_EQ(portNotices(*link.sink)[0], std::make_pair(SerialPortNotice::cannotOpen, EACCES));
    const std::string text =
        serialPortNoticeText(SerialLink::port, link.fake->openedPath(), SerialPortNotice::cannotOpen, EACCES);
    EXPECT_NE(text.find("cannot be opened: Permission denied - the user must be in the group"),
              std::string::npos)
        << text;
}

// While the port is not open, the driver's wait ends for a command or a settings hand-over as it
// does for a stop: the command is told at once that nothing was sent, the hand-over completes, and
// a command finds a port that has come back once its look is due. The line holds every wait made
// until something wakes it, so nothing here can end by running out its time.
TEST(Rs485DriverTest, ACommandOrSettingsWakeTheWaitOfAPortThatIsNotOpen)
{
    FakeClock clock;
    SerialLink::Options options;
    options.fakeLine = true;
    SerialLink link(options);
    link.fake->setOpenable(false, ENOENT);
    link.fake->holdWaits(true);
    link.start();
    using N = SerialPortNotice;
    ASSERT_TRUE(waitForNotices(*link.sink, 1));

    std::size_t begun = 0;
    ASSERT_TRUE(link.fake->waitForWaitAfter(begun)) << "the driver does not wait on the closed line";
    begun = link.fake->waitsBegun();
    link.manager->sendFrame(frame(5, 0x20, 0, 1), false);
    ASSERT_TRUE(waitForNotices(*link.sink, 2));
    EXPECT_EQ(portNotices(*link.sink)[1], std::make_pair(N::notOpen, ENOENT));
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));

    ASSERT_TRUE(link.fake->waitForWaitAfter(begun));
    begun = link.fake->waitsBegun();
    const uint64_t generation = link.manager->applyDriverSettings();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));

    link.fake->setOpenable(true);
    clock.advanceMs(Rs485Driver::reopenIntervalMs);
    ASSERT_TRUE(link.fake->waitForWaitAfter(begun));
    link.manager->sendFrame(frame(5, 0x20, 0, 2), false);
    ASSERT_TRUE(link.fake->waitForWrites(1));
    EXPECT_EQ(link.fake->writes()[0], frame(5, 0x20, 0, 2));
    EXPECT_EQ(portNotices(*link.sink).back(), std::make_pair(N::open, 0));
}

// A manager timer started from another thread (the window's manual step) is among the deadlines of
// the driver's wait at once: the line holds every wait until something wakes it, so the expiry can
// come only from that wake.
TEST(Rs485DriverTest, ATimerStartedFromAnotherThreadWakesTheWait)
{
    SerialLink::Options options;
    options.fakeLine = true;
    SerialLink link(options);
    link.fake->holdWaits(true);
    link.start();
    ASSERT_TRUE(link.fake->waitForWaitAfter(0));
    link.driver->startTimer(0);
    ASSERT_TRUE(link.manager->waitFor(Call::timerExpired));
    EXPECT_EQ(link.manager->count(Call::timerExpired), 1u);
}

// The tries and the reply time-out another thread gives the driver (a seek's single try, a fast
// poll's time-out) hold whatever the driver thread is doing: its own settings pass, at its start or
// for a settings request made before the call, comes after the call here and leaves the call's
// values; settings asked for after the call replace them.
TEST(Rs485DriverTest, TriesAndReplyTimeoutGivenHoldAgainstAnEarlierSettingsPass)
{
    SerialLink link(withTiming("SerialRetries=2\nSerialReplyTimeout=40\nInterCharacterTimeout=10\n"
                               "InterPacketDelay=2\n"));
    // The driver again, over a line whose opening holds the driver thread inside its settings pass.
    auto gate = std::make_shared<SerialLineGate>();
    link.replaceDriver(std::make_unique<GatedSerialLine>(platform::createPosixSerialLine(), gate));
    Rs485Driver &driver = *link.driver;
    const auto sendsOfASilentRequest = [&] {
        link.devices.clearReceived();
        link.manager->clear();
        link.manager->sendFrame(frame(12, 0x22, 0, 0), true);
        EXPECT_TRUE(link.manager->waitFor(Call::replyFailed));
        EXPECT_TRUE(driverAndLineCaughtUp(link));
        return link.devices.countReceived(12, 0x22);
    };

    gate->hold();
    driver.start(0);
    ASSERT_TRUE(gate->waitUntilHeld());
    driver.setRetries(0);
    driver.setReplyTimeout(30);
    gate->release();
    EXPECT_EQ(sendsOfASilentRequest(), 1u);
    EXPECT_EQ(driver.getRetries(), 0);
    EXPECT_EQ(driver.getReplyTimeout(), 30u);

    // The port is opened again by this pass, at the gate.
    Configuration::getInstance()->setSerialChanged(true);
    gate->hold();
    uint64_t generation = driver.applySettingsAndSignal();
    ASSERT_TRUE(gate->waitUntilHeld());
    driver.setRetries(1);
    gate->release();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));
    EXPECT_EQ(driver.getRetries(), 1);
    EXPECT_EQ(driver.getReplyTimeout(), 40u) << "given before the request: the settings' value";
    EXPECT_EQ(sendsOfASilentRequest(), 2u);

    driver.setRetries(0);
    generation = driver.applySettingsAndSignal();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));
    EXPECT_EQ(driver.getRetries(), 2);
    EXPECT_EQ(sendsOfASilentRequest(), 3u);
}

// The settings are applied inside the reply wait whatever the load: the wait runs out only when the
// clock is moved on, well after that; then the driver has passes to look at it.
TEST(Rs485DriverTest, AppliedSettingsGiveUpTheAwaitedReplySilently)
{
    FakeClock clock;
    SerialLink link(withTiming("SerialRetries=0\nSerialReplyTimeout=150\nInterCharacterTimeout=" +
                               std::to_string(SerialLink::interCharacterTimeoutMs) +
                               "\nInterPacketDelay=2\n"));
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
    const uint64_t generation = link.manager->applyDriverSettings();
    ASSERT_TRUE(link.settingsEvent.wait(generation, patientWaitMs));
    clock.advanceMs(10000);
    ASSERT_TRUE(driverAndLineCaughtUp(link));
    EXPECT_EQ(link.manager->count(Call::replyFailed), 0u);
    EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
    EXPECT_EQ(link.devices.countReceived(5, 0x22), 1u) << "given up, yet sent again";
    EXPECT_EQ(SerialLink::statistics().getCount(5, Stats::FailuresToReply), 0u);
}

// The operating system's line, counting the waits of at least a minute under way on it.
class MinuteWaitsSerialLine : public ForwardingSerialLine {
public:
    MinuteWaitsSerialLine(std::unique_ptr<platform::SerialLine> line, std::shared_ptr<std::atomic<int>> waiting)
        : ForwardingSerialLine(std::move(line)), m_waiting(std::move(waiting))
    {
    }
    bool waitReadable(uint32_t timeoutUs) override
    {
        const bool minute = timeoutUs >= 60'000'000u - 1'000'000u;
        *m_waiting += minute;
        const bool ready = ForwardingSerialLine::waitReadable(timeoutUs);
        *m_waiting -= minute;
        return ready;
    }

private:
    std::shared_ptr<std::atomic<int>> m_waiting;
};

// A stop wakes the driver out of whatever wait it is in. Every wait here lasts far longer than the
// few seconds the stop may take: the fake line holds each wait until something wakes it, and on the
// pty the stop comes while the driver is in the minute's pause that follows a frame. A stop that had
// to wait one out would not be done in time.
TEST(Rs485DriverTest, StopIsPromptInEveryState)
{
    constexpr auto promptly = std::chrono::seconds(5);
    struct Case {
        const char *name;
        bool pty;
        bool portGone;
        bool sendFirst;
        bool awaitReply;
    } cases[] = {{"idle", false, false, false, false},
                 {"awaiting a reply", false, false, true, true},
                 {"port gone", false, true, false, false},
                 {"port gone, awaiting a reply", false, true, true, true},
                 {"pausing after a frame, on a pty", true, false, true, false},
                 {"awaiting a reply, on a pty", true, false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SerialLink::Options options;
        options.fakeLine = !c.pty;
        options.timing = "SerialRetries=5\nSerialReplyTimeout=60000\nInterCharacterTimeout=50\n"
                         "InterPacketDelay=60000\n";
        SerialLink link(options);
        auto minuteWaits = std::make_shared<std::atomic<int>>(0);
        if (link.fake) {
            link.fake->holdWaits(true);
        } else {
            link.replaceDriver(
                std::make_unique<MinuteWaitsSerialLine>(platform::createPosixSerialLine(), minuteWaits));
        }
        link.start();
        // The waits begun before the last thing the driver was given to do: it waits again after it.
        std::size_t waitsBefore = 0;
        if (c.portGone) {
            waitsBefore = link.fake->waitsBegun();
            link.fake->setOpenable(false, ENOENT);
            link.fake->vanish();
            ASSERT_TRUE(link.sink->waitFor(WM_SERIAL_PORT_STATE));
        }
        if (c.sendFirst) {
            waitsBefore = link.fake ? link.fake->waitsBegun() : 0;
            link.manager->sendFrame(frame(5, 0x22, 0, 0), c.awaitReply);
            ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
        }
        if (link.fake) {
            ASSERT_TRUE(link.fake->waitForWaitAfter(waitsBefore)) << "the driver is not waiting";
        } else {
            ASSERT_TRUE(waitUntil([&] { return *minuteWaits > 0; })) << "the driver is not in its pause";
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(link.driver->stop(patientWaitMs));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, promptly);
        EXPECT_FALSE(link.driver->isRunning());
    }
}

TEST(Rs485DriverTest, SettingsWaiterIsReleasedOnlyByItsOwnApplication)
{
    SettingsEvent event;
    const uint64_t first = event.request();
    const uint64_t second = event.request();
    event.complete(first);
    EXPECT_TRUE(event.wait(first, 0));
    EXPECT_FALSE(event.wait(second, 30));
    event.abandon(second);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.wait(second, 60000));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5))
        << "an abandoned generation waits out its time";
    const uint64_t third = event.request();
    std::thread applier([&] {
        settle(20);
        event.complete(third);
    });
    EXPECT_TRUE(event.wait(third, patientWaitMs));
    applier.join();
    EXPECT_TRUE(event.wait(0, 0)) << "nothing to wait for";
}

TEST(Rs485DriverTest, SettingsWaitWakesWhenItsWorkerIsStopped)
{
    // A script interpreter's thread waiting for a driver that never applies.
    class Waiter : public Active {
    public:
        explicit Waiter(SettingsEvent &event) : m_event(event) {}
        ~Waiter() override { stopAndWait(); }
        std::atomic<int> result{-1};

    protected:
        int run() override
        {
            result = m_event.wait(m_event.request(), 60000) ? 1 : 0;
            return 0;
        }

    private:
        SettingsEvent &m_event;
    };
    SettingsEvent event;
    Waiter waiter(event);
    waiter.start(0);
    settle(20);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiter.stop(patientWaitMs));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
        << "the minute was waited out";
    EXPECT_EQ(waiter.result.load(), 0);
}

// A device with no turnaround on the pty: it answers as soon as it has read the request, racing the
// driver's own handling of the frame it has just written. Every answer is the reply to its request,
// none is lost to be fetched by a repeat.
TEST(Rs485DriverTest, ADeviceThatAnswersAtOnceIsHeardEveryTime)
{
    constexpr int exchanges = 300;
    SerialLink::Options options;
    options.serial = "CommsMode=RS232\nBaudRate=115200\nParity=EVEN\nStopBits=1\n";
    options.timing = "SerialRetries=2\nSerialReplyTimeout=" + std::to_string(SerialLink::replyTimeoutMs) +
                     "\nInterCharacterTimeout=" + std::to_string(SerialLink::interCharacterTimeoutMs) +
                     "\nInterPacketDelay=0\n";
    SerialLink link(options);
    link.devices.addDevice({.address = 5});
    link.devices.setTurnaroundMs(0);
    link.start();
    for (int i = 0; i < exchanges; ++i) {
        link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
        ASSERT_TRUE(
            link.manager->waitFor(Call::replyReceived, static_cast<std::size_t>(i) + 1, patientWaitMs))
            << i;
    }
    EXPECT_EQ(link.devices.countReceived(5, 0x22), static_cast<std::size_t>(exchanges))
        << "requests repeated";
    EXPECT_EQ(link.manager->count(Call::unsolicited), 0u);
}

// Withdrawn requests leave nothing behind: one handed over but not yet taken never goes out and is
// never reported; an exchange under way ends without a word, neither repeated nor failed, also once
// its reply time-out has passed, and its late answer arrives as an unsolicited frame; what is handed
// over afterwards goes out as usual. The reply time-out runs out only when the test moves the clock.
TEST(Rs485DriverWithdrawTest, WithdrawnRequestsNeitherGoOutNorAreReported)
{
    FakeClock clock;
    SerialLink link;
    link.devices.addDevice(emi(5));
    link.manager->sendFrame(frame(5, 0x22, 0, 1), true);
    link.driver->withdrawRequests();
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 2), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    ASSERT_EQ(link.devices.receivedCount(), 1u);
    EXPECT_EQ(link.devices.received()[0].bytes, frame(5, 0x22, 0, 2));
    EXPECT_EQ(link.manager->count(Call::packetSent), 1u);

    // The device answers after the withdrawal, and after the reply time-out.
    OutstationSimulator::Shaping held;
    held.drop = true;
    link.devices.queueShaping(held);
    link.manager->clear();
    link.manager->sendFrame(frame(5, 0x22, 0, 3), true);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
    link.driver->withdrawRequests();
    clock.advanceMs(SerialLink::replyTimeoutMs);
    link.outstation->sendUnsolicited(frame(5, 0x23, 0, 0));
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
    ASSERT_TRUE(driverAndLineCaughtUp(link));
    EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
    EXPECT_EQ(link.manager->count(Call::replyFailed), 0u);
    EXPECT_EQ(link.manager->count(Call::packetSent), 3u) << "the request and the two that follow it";
    EXPECT_EQ(link.devices.countReceived(5, 0x22), 2u) << "the withdrawn exchange was repeated";
    EXPECT_EQ(SerialLink::statistics().getCount(5, Stats::FailuresToReply), 0u);

    link.manager->sendFrame(frame(5, 0x22, 0, 4), true);
    EXPECT_TRUE(link.manager->waitFor(Call::replyReceived));
}
