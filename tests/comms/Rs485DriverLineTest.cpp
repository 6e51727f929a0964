// The driver over a fake line: what a pty cannot show (line errors, the RTS line).
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/SerialLink.h"

#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/LogEntry.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Call = RecordingManager::Call;
using Bytes = OutstationSimulator::Bytes;
using Stats = CommsStatistics;

Bytes frame(uint8_t a, uint8_t c, uint8_t d1, uint8_t d2)
{
    return OutstationSimulator::frame(a, c, d1, d2);
}

const char *const rs485Line = "CommsMode=RS485\nBaudRate=115200\nParity=EVEN\nStopBits=1\n";

// The link's long reply time-out unless a test that waits one out gives a short one.
SerialLink::Options fakeOptions(const std::string &serial = rs485Line,
                                int replyTimeoutMs = SerialLink::replyTimeoutMs)
{
    SerialLink::Options options;
    options.fakeLine = true;
    options.serial = serial;
    options.timing = "SerialRetries=0\nSerialReplyTimeout=" + std::to_string(replyTimeoutMs) +
                     "\nInterCharacterTimeout=10\nInterPacketDelay=2\n";
    return options;
}

// A reply wait that a test waits out on a FakeClock, moved on once the frames that are not the reply
// have come.
constexpr int shortReplyTimeoutMs = 150;

} // namespace

TEST(Rs485DriverLineTest, FramesWithLineErrorsCountUnderTheirFirstErrorAndAreNeverReplies)
{
    struct Case {
        const char *name;
        uint32_t errors;
        int counter; // -1: no counter of the three
        bool lineBreak, framing, parity;
    } cases[] = {
        {"break", SerialPort::errorBreak, Stats::PacketsWithHardwareBreaks, true, false, false},
        {"framing", SerialPort::errorFraming, Stats::PacketsWithFramingErrors, false, true, false},
        {"parity", SerialPort::errorParity, Stats::PacketsWithBadParity, false, false, true},
        {"framing and parity", SerialPort::errorFraming | SerialPort::errorParity,
         Stats::PacketsWithFramingErrors, false, true, true},
        {"overrun", SerialPort::errorOverrun, -1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        SerialLink link(fakeOptions(rs485Line, shortReplyTimeoutMs));
        COBS::getInstance()->addLCC(0, "UNKNOWN");
        COBS::getInstance()->getLCC(0)->addTransponder(0, "UNKNOWN");
        link.fake->setResponder([&](const std::vector<uint8_t> &written) {
            std::vector<FakeSerialLine::Incoming> answer;
            const Bytes reply = frame(written[0], 0x23, 0x40, 0);
            for (std::size_t i = 0; i < reply.size(); ++i)
                answer.push_back({reply[i], i == 2 ? c.errors : 0u});
            return answer;
        });
        link.start();
        link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
        ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
        clock.advanceMs(shortReplyTimeoutMs);
        ASSERT_TRUE(link.manager->waitFor(Call::replyFailed));
        EXPECT_EQ(link.manager->count(Call::replyReceived), 0u);
        EXPECT_TRUE(link.driver->hadLineError());

        Stats &stats = SerialLink::statistics();
        EXPECT_EQ(stats.getCount(5, Stats::PacketsRxedOK), 1u);
        int counted = 0;
        for (int counter :
             {Stats::PacketsWithHardwareBreaks, Stats::PacketsWithFramingErrors, Stats::PacketsWithBadParity})
            counted += static_cast<int>(stats.getCount(5, counter));
        EXPECT_EQ(counted, c.counter < 0 ? 0 : 1);
        if (c.counter >= 0) {
            EXPECT_EQ(stats.getCount(5, c.counter), 1u);
        }
        EXPECT_EQ(stats.getCount(5, Stats::PacketsReplyOK), 0u);

        // Kept from the site model, logged with the flags.
        bool valid = true;
        COBS::getInstance()->getLCC(0)->getTransponder(0)->isMessageValid(5, 0x23, valid);
        EXPECT_FALSE(valid);
        std::shared_ptr<const LogEntry> received;
        for (const auto &entry : link.logger->getHistory())
            if (entry->getDirection() == LogEntry::received)
                received = entry;
        ASSERT_TRUE(received);
        EXPECT_EQ(received->hasBreak(), c.lineBreak);
        EXPECT_EQ(received->hasFramingError(), c.framing);
        EXPECT_EQ(received->hasParityError(), c.parity);
    }
}

TEST(Rs485DriverLineTest, LineErrorResultLastsUntilTheNextFrame)
{
    SerialLink link(fakeOptions());
    link.start();
    link.fake->pushFrame(frame(6, 0x23, 0, 0), SerialPort::errorParity, 1);
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
    EXPECT_TRUE(link.driver->hadLineError());
    link.fake->pushFrame(frame(6, 0x23, 0, 0));
    ASSERT_TRUE(link.manager->waitFor(Call::unsolicited, 2));
    EXPECT_FALSE(link.driver->hadLineError());
}

TEST(Rs485DriverLineTest, Rs485LineSettingsAndRtsAroundEachTransmission)
{
    // A slow line, so that the second frame surely goes before the first one's RTS-off time.
    SerialLink link(fakeOptions("CommsMode=RS485\nBaudRate=150\nParity=EVEN\nStopBits=1\n"));
    // Two requests in consecutive passes: the second is handed over as the first goes out.
    bool second = false;
    link.manager->setReaction([&](Call call, const DataPacket &) {
        if (call == Call::packetSent && !second) {
            second = true;
            link.manager->sendFrame(frame(5, 0x20, 0, 1), false);
        }
    });
    link.start();
    link.manager->sendFrame(frame(5, 0x20, 0, 2), false);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent, 2));
    // RTS drops once the second frame has had its time on the line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
    while (link.fake->lineChanges().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const platform::SerialLineSettings settings = link.fake->settings();
    EXPECT_EQ(settings.baudRate, 150);
    EXPECT_EQ(settings.parity, 2);
    EXPECT_EQ(settings.dataBits, 8);
    EXPECT_EQ(settings.rtsControl, SerialPort::controlToggle);
    EXPECT_EQ(settings.dtrControl, SerialPort::controlEnable);
    EXPECT_EQ(link.fake->openedPath(), (link.folder.path() / "fake-tty").string());

    const auto changes = link.fake->lineChanges();
    ASSERT_GE(changes.size(), 3u);
    EXPECT_TRUE(changes[0].raised);
    EXPECT_TRUE(changes[1].raised) << "the second frame goes out before the first's RTS-off time";
    EXPECT_GE(changes[1].at - changes[0].at, std::chrono::milliseconds(Rs485Driver::transmitSpacingMs));
    EXPECT_FALSE(changes[2].raised);
    // The time of a five-byte frame at 150 baud, 8E1 (367 ms), with 5 ms to spare.
    EXPECT_GE(changes[2].at - changes[1].at,
              std::chrono::milliseconds(Rs485Driver::transmitTimeMs(5, 11, 150)));
}

// The 7 ms run from when the last frame was handed to the line: a thread held up between raising
// RTS and its write does not bring the next frame closer to it. (The driver hands its frames to no
// receiver here, so that nothing but the spacing stands between the two writes.)
TEST(Rs485DriverLineTest, TransmissionsStartTheSpacingApartEvenWhenAWriteIsHeldUp)
{
    SerialLink link(fakeOptions());
    auto line = std::make_unique<FakeSerialLine>();
    FakeSerialLine &fake = *line;
    link.replaceDriver(std::move(line), false);
    // The second request is handed over while the first write is held up.
    int writes = 0;
    fake.setWriteObserver([&] {
        if (writes++ > 0)
            return;
        link.manager->sendFrame(frame(5, 0x20, 0, 1), false);
        std::this_thread::sleep_for(std::chrono::milliseconds(Rs485Driver::transmitSpacingMs - 1));
    });
    link.start();
    link.manager->sendFrame(frame(5, 0x20, 0, 2), false);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent, 2));
    const auto times = fake.writeTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(Rs485Driver::transmitSpacingMs));
}

TEST(Rs485DriverLineTest, Rs232LeavesRtsAlone)
{
    SerialLink link(fakeOptions("CommsMode=RS232\nBaudRate=9600\nParity=NONE\nStopBits=2\n"));
    link.start();
    link.manager->sendFrame(frame(5, 0x20, 0, 2), false);
    ASSERT_TRUE(link.manager->waitFor(Call::packetSent));
    EXPECT_TRUE(link.fake->lineChanges().empty());
    const platform::SerialLineSettings settings = link.fake->settings();
    EXPECT_EQ(settings.rtsControl, SerialPort::controlDisable);
    EXPECT_EQ(settings.parity, 0);
    EXPECT_EQ(settings.stopBits, 2);
}

TEST(Rs485DriverLineTest, ModemLinkDropsNoiseBeforeTheAddress)
{
    SerialLink::Options options = fakeOptions("CommsMode=MODEM\nBaudRate=9600\nParity=EVEN\nStopBits=1\n");
    options.timing += "ModemLinkTimeout=40\n";
    SerialLink link(options);
    link.fake->setResponder([](const std::vector<uint8_t> &written) {
        std::vector<FakeSerialLine::Incoming> answer = {{0x00, 0}, {0x7E, 0}};
        for (uint8_t b : frame(written[0], 0x23, 0x12, 0x34))
            answer.push_back({b, 0});
        return answer;
    });
    link.start();
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived));
    const DataPacket reply = link.manager->packets(Call::replyReceived)[0];
    EXPECT_EQ(Bytes(reply.getData(), reply.getData() + reply.getLength()), frame(5, 0x23, 0x12, 0x34));
    EXPECT_EQ(link.manager->count(Call::unsolicited), 0u);
}

// A device that answers the moment the request has left the line: every answer is the reply, on a
// line that gives the frame back (its echo is thrown away, even when it runs straight into the
// answer) and on one that does not (an answer starting with the request's own address byte is not
// taken for the echo). An echo cut short by the line is a short frame, nothing is lost.
TEST(Rs485DriverLineTest, AnAnswerTheMomentTheRequestHasLeftIsTheReplyEveryTime)
{
    constexpr int exchanges = 50;
    struct Case {
        const char *name;
        bool echoes;
        int echoCut; // bytes of the echo that come back; -1 all
        bool answers;
    } cases[] = {
        {"no echo", false, -1, true},
        {"echo then the answer", true, -1, true},
        {"echo cut short, no answer", true, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        SerialLink link(fakeOptions(rs485Line, shortReplyTimeoutMs));
        link.fake->setEchoes(c.echoes && c.echoCut < 0);
        link.fake->setResponder([&](const std::vector<uint8_t> &written) {
            std::vector<FakeSerialLine::Incoming> answer;
            if (c.echoCut >= 0)
                for (int i = 0; i < c.echoCut; ++i)
                    answer.push_back({written[static_cast<std::size_t>(i)], 0});
            if (c.answers)
                for (uint8_t b : frame(written[0], 0x23, 0x00, 0x01))
                    answer.push_back({b, 0});
            return answer;
        });
        link.start();
        const int rounds = c.answers ? exchanges : 1;
        for (int i = 0; i < rounds; ++i) {
            link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
            if (!c.answers) {
                ASSERT_TRUE(link.manager->waitFor(Call::unsolicited));
                clock.advanceMs(shortReplyTimeoutMs);
            }
            ASSERT_TRUE(link.manager->waitFor(c.answers ? Call::replyReceived : Call::replyFailed, i + 1))
                << "exchange " << i;
        }
        Stats &stats = SerialLink::statistics();
        if (c.answers) {
            EXPECT_EQ(link.fake->writes().size(), static_cast<std::size_t>(exchanges))
                << "no request repeated";
            EXPECT_EQ(link.manager->count(Call::unsolicited), 0u);
            EXPECT_EQ(stats.getCount(5, Stats::PacketsRxedOK), static_cast<uint64_t>(exchanges));
            EXPECT_EQ(stats.getCount(5, Stats::PacketsReplyOK), static_cast<uint64_t>(exchanges));
        } else {
            EXPECT_EQ(link.manager->count(Call::unsolicited), 1u);
            EXPECT_EQ(stats.getCount(5, Stats::ShortPackets), 1u);
        }
    }
}

// The pause between transmissions is counted from the last byte on the line: a request made on a
// line that has been quiet for longer goes out at once, even when the driver has just begun an idle
// wait; one made as a reply comes in waits the whole delay after that reply.
TEST(Rs485DriverLineTest, TheInterPacketDelayCountsFromTheLastByteOnTheLine)
{
    constexpr auto delay = std::chrono::milliseconds(1000);
    SerialLink::Options options = fakeOptions();
    options.timing = "SerialRetries=0\nSerialReplyTimeout=" + std::to_string(SerialLink::replyTimeoutMs) +
                     "\nInterCharacterTimeout=10\nInterPacketDelay=" + std::to_string(delay.count()) + "\n";
    SerialLink link(options);
    link.fake->setResponder([](const std::vector<uint8_t> &written) {
        std::vector<FakeSerialLine::Incoming> answer;
        for (uint8_t b : frame(written[0], 0x23, 0, 0))
            answer.push_back({b, 0});
        return answer;
    });
    std::mutex mutex;
    std::condition_variable waitBegun;
    int waits = 0;
    link.fake->setWaitObserver([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++waits;
        }
        waitBegun.notify_all();
    });
    bool second = false;
    link.manager->setReaction([&](Call call, const DataPacket &) {
        if (call == Call::replyReceived && !second) {
            second = true;
            link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
        }
    });
    link.start();
    // The line has been quiet since the start; the request comes just as an idle wait begins.
    std::chrono::steady_clock::time_point asked;
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(
            waitBegun.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return waits >= 2; }));
        const int seen = waits;
        ASSERT_TRUE(
            waitBegun.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return waits > seen; }));
        asked = std::chrono::steady_clock::now();
    }
    link.manager->sendFrame(frame(5, 0x22, 0, 0), true);
    ASSERT_TRUE(link.manager->waitFor(Call::replyReceived, 2, patientWaitMs));
    std::vector<std::chrono::steady_clock::time_point> transmissions;
    for (const auto &change : link.fake->lineChanges())
        if (change.raised)
            transmissions.push_back(change.at);
    ASSERT_EQ(transmissions.size(), 2u);
    EXPECT_LT(transmissions[0] - asked, delay / 2) << "held for a pause of its own";
    EXPECT_GE(transmissions[1] - transmissions[0], delay) << "the second follows the reply too soon";
}
