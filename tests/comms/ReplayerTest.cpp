/*
 * Tests a Replayer that reads a recorded text log, one timestamped TX or RX frame per line, and
 * hands each record to a FrameReceiver at times set by the gaps between timestamps divided by a
 * replay speed. ReplayFixture drives it on a fake clock. start writes the log into a temporary
 * program folder, and its first pollOnce delivers the first record. after advances the clock and
 * polls once more. The tests cover pacing, speed checks, refusing files that are not record files,
 * pause, step and stop, corrupt records, the record syntax, and statistics counted through a
 * TrafficReceiver. A last test checks that a recording from a live serial run replays to the same
 * device state and statistics.
 */
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/RecordingSink.h"
#include "support/SerialLink.h"
#include "support/SpecialFiles.h"
#include "support/TempProgramFolder.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/link/Replayer.h"
#include "comms/manager/BasicModeManager.h"
#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every frame the replayer hands on, in order.
class RecordingReceiver : public FrameReceiver {
public:
    // One entry per callback. For a sent frame, reply, attemptRow and lineError hold false, 0 and
    // false, because only frameReceived passes real values.
    struct Delivery {
        bool sent;
        std::vector<uint8_t> bytes;
        bool reply;
        int attemptRow;
        bool lineError;
        int hour, minute, second, millisecond;
    };

    void frameSent(const SentFrame &frame) override
    {
        add(true, frame.packet, false, 0, false, frame.timestamp);
    }
    void frameReceived(const ReceivedFrame &frame) override
    {
        add(false, frame.packet, frame.reply, frame.attemptRow, frame.lineError, frame.timestamp);
    }

    std::vector<Delivery> deliveries;

private:
    // Copies getLength bytes starting at getData into the entry, and splits the timestamp into
    // four ints so tests can compare them directly.
    void add(bool sent, const DataPacket &p, bool reply, int row, bool lineError, const DateTimestamp &t)
    {
        deliveries.push_back({sent, std::vector<uint8_t>(p.getData(), p.getData() + p.getLength()), reply,
                              row, lineError, t.getHour(), t.getMinute(), t.getSecond(), t.getMillisecond()});
    }
};

// Gives the text a log record holds for a frame: the first five bytes of
// OutstationSimulator::frame as upper-case two-digit hex separated by spaces. That is 14
// characters plus the terminator, well inside text.
std::string frameText(uint8_t address, uint8_t control, uint8_t d1, uint8_t d2)
{
    const auto bytes = OutstationSimulator::frame(address, control, d1, d2);
    char text[32];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4]);
    return text;
}

// A status request (control 0x22) to address 1 and its reply (0x23, data2 5). Most tests build
// their records from these two strings.
const std::string statusRequest = frameText(1, 0x22, 0, 0);
const std::string statusReply = frameText(1, 0x23, 0, 5);

// The replayer of one test with a fake clock, a recording receiver and sink, and the settings of a
// temporary program folder (SerialRetries 2).
class ReplayFixture : public ::testing::Test {
protected:
    // Destroys singletons left by an earlier test, writes the configuration file that sets
    // SerialRetries to 2, and routes window messages to the recording sink so tests can count
    // them.
    ReplayFixture()
    {
        linksite::destroySingletons();
        std::ofstream(folder.path() / Configuration::fileName) << "[Timing]\nSerialRetries=2\n";
        Signaller::setSink(sink);
    }
    // The replayer goes first, while the sink and singletons it may use still exist. Then the sink
    // is detached and the singletons destroyed so the next test starts empty.
    ~ReplayFixture() override
    {
        replayer.reset();
        Signaller::setSink(nullptr);
        linksite::destroySingletons();
    }

    // Binary mode writes "\r\n" exactly as given. The default name is the one the corrupt-file
    // text quotes.
    std::string write(const std::string &text, const std::string &name = "5BYTE_2026_01_01_00_00_00(1).LOG")
    {
        const auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The speed is set before startReplay. The single pollOnce, with the clock unmoved, already
    // delivers the first record, which every test relies on.
    void start(const std::string &text, double speed = 1.0)
    {
        replayer->setReplaySpeed(speed);
        replayer->startReplay(write(text));
        replayer->pollOnce();
    }

    // Advances the clock and runs one pass of the loop; how many frames have gone by then.
    size_t after(uint64_t ms)
    {
        clock.advanceMs(ms);
        replayer->pollOnce();
        return receiver.deliveries.size();
    }

    TempProgramFolder folder;
    FakeClock clock;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    RecordingReceiver receiver;
    // Declared after receiver, so the receiver exists when the replayer is built with its address.
    // Tests that need another receiver or fresh state replace this pointer.
    std::unique_ptr<Replayer> replayer = std::make_unique<Replayer>(&receiver, nullptr);
};

} // namespace

TEST_F(ReplayFixture, GapsAreScaledBySpeedAcrossMidnightAndWithEitherLineEnd)
{
    struct Case {
        const char *name;
        const char *first;
        const char *second;
        double speed;
        const char *lineEnd;
        uint64_t gapMs;
    } cases[] = {
        {"one second at speed 1", "12:00:00.000", "12:00:01.000", 1.0, "\n", 1000},
        {"at speed 2", "12:00:00.000", "12:00:01.000", 2.0, "\n", 500},
        {"at speed 0.5", "12:00:00.000", "12:00:01.000", 0.5, "\n", 2000},
        {"rounded to the nearest ms", "12:00:00.000", "12:00:00.001", 3.0, "\n", 0},
        {"over midnight", "23:59:59.900", "00:00:00.100", 1.0, "\n", 200},
        {"CR LF line ends", "12:00:00.000", "12:00:00.250", 1.0, "\r\n", 250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        receiver.deliveries.clear();
        // A new replayer for each case, so no position or timing carries over from the case
        // before.
        replayer = std::make_unique<Replayer>(&receiver, nullptr);
        start(std::string(c.first) + " TX " + statusRequest + " " + c.lineEnd + c.second + " RX " +
                  statusReply + " " + c.lineEnd,
              c.speed);
        ASSERT_EQ(receiver.deliveries.size(), 1u);
        // Skipped when the gap is 0, because gapMs - 1 would wrap around as a uint64_t.
        if (c.gapMs > 0) {
            EXPECT_EQ(after(c.gapMs - 1), 1u);
        }
        // Exactly at the gap, the second record arrives.
        EXPECT_EQ(after(1), 2u);
        EXPECT_EQ(receiver.deliveries[1].bytes, OutstationSimulator::frame(1, 0x23, 0, 5));
        // The file ended with that record: playback is over and the window told once.
        EXPECT_FALSE(replayer->isOpen());
        EXPECT_EQ(sink->count(WM_REPLAY_FINISHED), 1u);
        // Cleared so the next case counts only its own finish message.
        sink->clear();
    }
}

// SlowReceiver moves the fake clock 30 ms inside each callback, so time passes during delivery. If
// gaps were measured from the end of a delivery, the second record would come at 130 ms rather
// than 100 ms.
TEST_F(ReplayFixture, GapsRunFromWhenTheRecordBeforeWasDueNotFromWhenItsDeliveryEnded)
{
    // A receiver that takes 30 ms over every frame.
    class SlowReceiver : public RecordingReceiver {
    public:
        explicit SlowReceiver(FakeClock &clock) : m_clock(clock) {}
        void frameSent(const SentFrame &frame) override
        {
            RecordingReceiver::frameSent(frame);
            m_clock.advanceMs(30);
        }
        void frameReceived(const ReceivedFrame &frame) override
        {
            RecordingReceiver::frameReceived(frame);
            m_clock.advanceMs(30);
        }

    private:
        FakeClock &m_clock;
    } slow(clock);
    replayer = std::make_unique<Replayer>(&slow, nullptr);
    start("12:00:00.000 TX " + statusRequest + "\n12:00:00.100 RX " + statusReply + "\n12:00:00.200 TX " +
          statusRequest + "\n");
    ASSERT_EQ(slow.deliveries.size(), 1u);
    // The clock stands 30 ms on: the second record is due 100 ms after the first began, the third
    // 100 ms after that.
    clock.advanceMs(69);
    replayer->pollOnce();
    EXPECT_EQ(slow.deliveries.size(), 1u);
    clock.advanceMs(1);
    replayer->pollOnce();
    EXPECT_EQ(slow.deliveries.size(), 2u);
    // After the second delivery the clock stands at 130 ms; the third record is due at 200 ms, 100
    // ms after the second was due.
    clock.advanceMs(69);
    replayer->pollOnce();
    EXPECT_EQ(slow.deliveries.size(), 2u);
    clock.advanceMs(1);
    replayer->pollOnce();
    EXPECT_EQ(slow.deliveries.size(), 3u);
}

// Infinity is refused as well as zero, negatives, negative zero and NaN, so an accepted speed is
// finite and above zero. With 4.0 kept, the 4000 ms gap becomes 1000 ms.
TEST_F(ReplayFixture, ASpeedThatIsNotPositiveIsRefusedAndThePreviousOneKept)
{
    replayer->setReplaySpeed(4.0);
    for (double bad : std::vector<double>{0.0, -1.0, -0.0, std::nan(""), INFINITY}) {
        replayer->setReplaySpeed(bad);
        EXPECT_EQ(replayer->getReplaySpeed(), 4.0) << bad;
    }
    replayer->startReplay(
        write("12:00:00.000 TX " + statusRequest + "\n12:00:04.000 RX " + statusReply + "\n"));
    // Polls directly instead of calling start, which would set the speed back to 1.0.
    replayer->pollOnce();
    EXPECT_EQ(after(999), 1u);
    EXPECT_EQ(after(1), 2u);
}

// The replayer opens only a record file: a FIFO, a device or a file far beyond the size at which a
// record file rotates is not opened (and never waited on), so nothing plays.
TEST_F(ReplayFixture, AFifoADeviceOrAHugeFileIsNotOpened)
{
    specialfiles::Fifo fifo(folder.path() / "5BYTE_pipe(1).LOG");
    ASSERT_TRUE(fifo.made());
    // The three paths cover a named pipe, a character device (/dev/zero) and an oversized regular
    // file. For each one, no record should arrive even after a full second.
    ASSERT_TRUE(specialfiles::makeHugeFile(folder.path() / "5BYTE_huge(1).LOG"));
    for (const std::string &path :
         {fifo.string(), std::string("/dev/zero"), (folder.path() / "5BYTE_huge(1).LOG").string()}) {
        replayer->startReplay(path);
        replayer->pollOnce();
        EXPECT_FALSE(replayer->isOpen()) << path;
        EXPECT_FALSE(replayer->isPlaying()) << path;
        EXPECT_EQ(after(1000), 0u);
    }
    EXPECT_TRUE(fifo.done()) << "the replayer waited on the FIFO";
}

// Records are 100 ms apart. While paused, 10 s passes without a delivery. A step delivers exactly
// one record on the next poll and leaves playback paused.
TEST_F(ReplayFixture, PauseHoldsPlaybackStepDeliversOneRecordAndStopCloses)
{
    start("10:00:00.000 TX " + statusRequest + "\n10:00:00.100 RX " + statusReply + "\n10:00:00.200 TX " +
          statusRequest + "\n10:00:00.300 RX " + statusReply + "\n");
    ASSERT_EQ(receiver.deliveries.size(), 1u);
    replayer->pauseReplay();
    EXPECT_EQ(after(10'000), 1u);
    EXPECT_FALSE(replayer->isPlaying());

    replayer->stepReplay();
    EXPECT_EQ(after(0), 2u);
    EXPECT_EQ(after(10'000), 2u);
    EXPECT_FALSE(replayer->isPlaying());

    // Play goes on from the next record at once.
    replayer->resumeReplay();
    // Resuming delivers the third record at once. The fourth is due 100 ms later, so 99 ms is not
    // enough.
    EXPECT_EQ(after(0), 3u);
    EXPECT_EQ(after(99), 3u);
    // After stopping, a further second brings nothing, and the file is closed.
    replayer->stopReplay();
    EXPECT_EQ(after(1000), 3u);
    EXPECT_FALSE(replayer->isOpen());
    // A stop is not the end of the file.
    EXPECT_EQ(sink->count(WM_REPLAY_FINISHED), 0u);
}

// The bad record is always the third line and the two good ones share a timestamp, so the second
// is delivered on after(0). Even when the bad record's time is 100 ms later, playback ends on that
// same zero-advance poll, so a corrupt record is caught when read, not when due. The good fourth
// line is never delivered.
TEST_F(ReplayFixture, ACorruptRecordEndsPlaybackAndAsksTheWindowForItsBox)
{
    const std::string good = "08:00:00.000 TX " + statusRequest + "\n";
    struct Case {
        const char *name;
        std::string bad;
    } cases[] = {
        {"24 hours", "24:00:00.000 TX " + statusRequest},
        {"minutes above 59", "08:60:00.000 TX " + statusRequest},
        {"a time too short", "08:00:00.00 TX " + statusRequest},
        {"a time that is no number", "08:0x:00.000 TX " + statusRequest},
        {"a direction that is neither", "08:00:00.100 XX " + statusRequest},
        {"a data byte 0G", "08:00:00.100 RX 0G 23 00 05 26"},
        {"a lower-case hexadecimal digit", "08:00:00.100 RX 01 2a 00 05 26"},
        {"a time alone", "08:00:00.100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        receiver.deliveries.clear();
        sink->clear();
        replayer = std::make_unique<Replayer>(&receiver, nullptr);
        start(good + good + c.bad + "\n" + good);
        after(0);
        // The records before it were delivered; the third is named in the box.
        EXPECT_EQ(receiver.deliveries.size(), 2u);
        EXPECT_FALSE(replayer->isOpen());
        EXPECT_EQ(sink->count(WM_REPLAY_FINISHED), 1u);
        ASSERT_EQ(sink->count(WM_REQUEST_REPLAY_CORRUPT), 1u);
        // wParam carries the line number of the bad record, 3, matching "Line: 3" in the text.
        // That text names the file without its folder.
        EXPECT_EQ(sink->messages().front().wParam, 3);
        EXPECT_EQ(replayer->getCorruptFileText(),
                  "Corrupt log file.\r\n\r\nFile: 5BYTE_2026_01_01_00_00_00(1).LOG\r\nLine: 3\r\nError Code: "
                  "(402)");
    }
}

// Reading the records: the time 09-10-11,012 parses as 9:10:11.012. A TX record with no bytes is
// an empty sent frame. "01 23 BREAK" gives a two-byte frame with a line error. "BREAK NONSENSE"
// gives none, since its last word, NONSENSE, is not an error word. The records are 1 ms apart, so
// three after(1) calls deliver the rest.
TEST_F(ReplayFixture, RecordsAreReadAsTheLoggerWritesThem)
{
    // Blank and indented lines are skipped, the time's separators may be anything, a frame may be
    // empty, and of several error words the last counts.
    start("\n   a comment\n"
          "09-10-11,012 RX " +
          statusReply +
          " PARITY FRAME \n"
          "09:10:11.013 TX\n"
          "09:10:11.014 RX 01 23 BREAK\n"
          "09:10:11.015 RX " +
          statusReply + " BREAK NONSENSE\n");
    for (int i = 0; i < 3; ++i)
        after(1);
    ASSERT_EQ(receiver.deliveries.size(), 4u);
    EXPECT_EQ(sink->count(WM_REQUEST_REPLAY_CORRUPT), 0u);
    const auto &d = receiver.deliveries;
    EXPECT_TRUE(d[0].lineError);
    EXPECT_EQ((std::vector<int>{d[0].hour, d[0].minute, d[0].second, d[0].millisecond}),
              (std::vector<int>{9, 10, 11, 12}));
    EXPECT_TRUE(d[1].sent);
    EXPECT_TRUE(d[1].bytes.empty());
    EXPECT_EQ(d[2].bytes, (std::vector<uint8_t>{1, 0x23}));
    EXPECT_TRUE(d[2].lineError);
    EXPECT_FALSE(d[3].lineError);
}

// Speed 1000 turns every gap here, up to 1000 ms, into at most 1 ms, so four after(1) calls play
// any case to its end. The fixture's SerialRetries of 2 allows three tries, rows 0 to 2. A reply
// counts at the row of the try it answers, and a failure counts at the last try, or at the try
// that a different request (0x25) cuts short. A file that ends with tries left counts no failure.
TEST_F(ReplayFixture, RepliesAndFailuresAreCountedAsTheLiveDriverCountsThem)
{
    const std::string other = frameText(1, 0x25, 0, 0);
    struct Case {
        const char *name;
        std::string records;
        uint64_t txed, replies, failures;
        int replyRow, failureRow;
    } cases[] = {
        {"a request and its reply",
         "12:00:00.000 TX " + statusRequest + "\n12:00:01.000 RX " + statusReply + "\n", 1, 1, 0, 0, -1},
        {"a reply to the second try",
         "12:00:00.000 TX " + statusRequest + "\n12:00:00.250 TX " + statusRequest + "\n12:00:00.300 RX " +
             statusReply + "\n",
         2, 1, 0, 1, -1},
        {"three tries unanswered (two retries) are one failure at the third",
         "12:00:00.000 TX " + statusRequest + "\n12:00:00.250 TX " + statusRequest + "\n12:00:00.500 TX " +
             statusRequest + "\n",
         3, 0, 1, -1, 2},
        {"a new request ends the unanswered one",
         "12:00:00.000 TX " + statusRequest + "\n12:00:00.250 TX " + other + "\n", 2, 0, 1, -1, 0},
        {"a recording that stops before the last try counts nothing",
         "12:00:00.000 TX " + statusRequest + "\n", 1, 0, 0, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed first so counts from an earlier case are not read.
        CommsStatistics::destroyInstance();
        TrafficReceiver traffic(nullptr);
        replayer = std::make_unique<Replayer>(&traffic, nullptr);
        start(c.records, 1000.0);
        for (int i = 0; i < 4; ++i)
            after(1);
        const CommsStatistics &s = *CommsStatistics::getInstance();
        EXPECT_EQ(s.getCount(1, CommsStatistics::PacketsTxed), c.txed);
        EXPECT_EQ(s.getCount(1, CommsStatistics::PacketsReplyOK), c.replies);
        EXPECT_EQ(s.getCount(1, CommsStatistics::FailuresToReply), c.failures);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(s.getReplyAttemptCount(1, row), row == c.replyRow ? 1u : 0u) << row;
            EXPECT_EQ(s.getFailureAttemptCount(1, row), row == c.failureRow ? 1u : 0u) << row;
        }
        // Reset while traffic, local to this iteration, still exists, since the replayer holds its
        // address.
        replayer.reset();
    }
}

// A monitor's recording holds replies and broadcasts only. Replayed without a configuration, its
// first record makes the serial site, so every reply reaches the message table.
TEST_F(ReplayFixture, ARecordingWithoutRequestsMakesTheSiteAndFillsItsMessageTable)
{
    // The first record is a broadcast (address 255, control 0x27), followed by status replies from
    // addresses 1 and 2. LCC 0 is absent before playback, and after it, transponder 0 holds both
    // replies with data2 5 and 7.
    TrafficReceiver traffic(nullptr);
    replayer = std::make_unique<Replayer>(&traffic, nullptr);
    ASSERT_EQ(COBS::getInstance()->getLCC(0), nullptr);
    start("12:00:00.000 RX " + frameText(255, 0x27, 1, 0) + "\n12:00:00.100 RX " + statusReply + "\n" +
              "12:00:00.200 RX " + frameText(2, 0x23, 0, 7) + "\n",
          1000.0);
    for (int i = 0; i < 4; ++i)
        after(1);
    auto lcc = COBS::getInstance()->getLCC(0);
    ASSERT_NE(lcc, nullptr);
    auto transponder = lcc->getTransponder(0);
    ASSERT_NE(transponder, nullptr);
    for (const auto &[address, data2] : {std::pair<uint8_t, uint8_t>{1, 5}, {2, 7}}) {
        bool valid = false;
        uint8_t data = 0;
        transponder->isMessageValid(address, 0x23, valid);
        transponder->getMessageData2(address, 0x23, data);
        EXPECT_TRUE(valid) << int(address);
        EXPECT_EQ(data, data2) << int(address);
    }
}

// What a live run leaves behind that the replay must give again.
struct SiteSnapshot {
    std::string setAspect, statusAspect;
    bool statusValid = false;
    uint8_t status1 = 0, status2 = 0;
    std::vector<uint64_t> counts;

    static SiteSnapshot take(uint8_t address)
    {
        SiteSnapshot s;
        auto transponder = linksite::transponder();
        // If the sign at the address is not a DynamicEMI, both aspects stay empty and still
        // compare equal.
        if (auto *emi = dynamic_cast<DynamicEMI *>(transponder->getDynamicSign(address))) {
            s.setAspect = emi->getSetAspect();
            s.statusAspect = emi->getStatusAspect();
        }
        transponder->isMessageValid(address, 0x23, s.statusValid);
        transponder->getMessageData1(address, 0x23, s.status1);
        transponder->getMessageData2(address, 0x23, s.status2);
        const CommsStatistics &statistics = *CommsStatistics::getInstance();
        for (int i = 0; i < CommsStatistics::eventCount; ++i)
            s.counts.push_back(statistics.getCount(address, i));
        for (int row = 0; row < 3; ++row) {
            s.counts.push_back(statistics.getReplyAttemptCount(address, row));
            s.counts.push_back(statistics.getFailureAttemptCount(address, row));
        }
        for (uint8_t code : {0x20, 0x21, 0x22, 0x23})
            s.counts.push_back(statistics.getMessageCount(address, code));
        return s;
    }
    bool operator==(const SiteSnapshot &) const = default;
};

// The live run uses one retry, and the replay's configuration also sets SerialRetries to 1, so
// attempt rows and failures fall on the same rows in both runs.
TEST(ReplayRoundTrip, ARecordedLiveRunReplaysToTheSameDeviceMessagesAndStatistics)
{
    SerialLink::Options options;
    options.timing = "SerialRetries=1\nSerialReplyTimeout=" + std::to_string(SerialLink::replyTimeoutMs) +
                     "\nInterCharacterTimeout=" + std::to_string(SerialLink::interCharacterTimeoutMs) +
                     "\nInterPacketDelay=2\nStatusReplyDelay=20\n";
    std::string recordFile;
    SiteSnapshot live;
    std::filesystem::path kept;
    {
        SerialLink link(options);
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        link.addEmi(9, "EMI443")->reset();
        DataPacket status;
        // Bytes 2 and 3 of an encoded status reply become the simulated device's status1 and
        // status2, so the device answers with that status.
        Rs485Encoder(&status).encodeStatusReply(9, false, false, false, false, 1, 0, 2);
        OutstationSimulator::Device emi;
        emi.address = 9;
        emi.status1 = status[2];
        emi.status2 = status[3];
        link.devices.addDevice(emi);
        link.start();
        recordFile = link.logger->setRecording(true);
        BasicModeManager manager(link.driver.get());
        manager.attachToDriver();

        // A Set with its status, and a status request that goes unanswered.
        manager.sendSet(9, false, false, 1, 2, true);
        ASSERT_TRUE(link.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
        link.sink->clear();
        // Silencing the device makes the next status request go unanswered and end as a failure to
        // reply.
        link.devices.setSilent(9, true);
        // Nothing answers now: the request runs out its tries quickly.
        link.driver->setReplyTimeout(150);
        manager.sendStatusRequest(9);
        ASSERT_TRUE(link.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
        // The driver stops before recording ends and before the snapshot, so nothing is still
        // being logged or counted.
        link.driver->stop(5000);
        link.logger->setRecording(false);
        live = SiteSnapshot::take(9);
        // The recording is copied to the system temporary directory so it outlives this block,
        // where the link lives.
        kept = std::filesystem::temp_directory_path() / std::filesystem::path(recordFile).filename();
        std::filesystem::copy_file(std::filesystem::path(LogFolder::path()) / recordFile, kept,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Confirms that the live run reached the state the replay is compared against: the Set applied
    // aspect "40" and exactly one failure was counted.
    ASSERT_EQ(live.setAspect, "40");
    ASSERT_EQ(live.counts[CommsStatistics::FailuresToReply], 1u);

    // A fresh site with the same configuration, fed by the replay alone.
    TempProgramFolder folder;
    std::ofstream(folder.path() / Configuration::fileName) << "[Timing]\nSerialRetries=1\n";
    // Singletons are destroyed after the new configuration is written, and the device at address 9
    // is set up by hand, so the replay alone must rebuild what the live run left behind.
    linksite::destroySingletons();
    ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv");
    auto transponder = linksite::transponder();
    StaticEMI description(transponder.get(), 9, "", 0, "EMI443", "");
    DynamicEMI device(transponder.get(), 9);
    transponder->addStaticSign(&description);
    transponder->addDynamicSign(&device);
    device.reset();
    TrafficReceiver traffic(nullptr);
    {
        Replayer replayer(&traffic, nullptr);
        // At this speed the gaps shrink to nothing, and the replay runs on the real clock in its
        // own thread. Checking getRecordNumber keeps the loop from ending before playback has
        // begun, while isOpen is still false. The deadline fails the test instead of hanging it.
        replayer.setReplaySpeed(1e6);
        replayer.startReplay(kept.string());
        replayer.start(0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
        while (replayer.getRecordNumber() == 0 || replayer.isOpen()) {
            ASSERT_LT(std::chrono::steady_clock::now(), end);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The replay stops before the snapshot, so no late delivery changes it during the
        // comparison.
        replayer.stop(5000);
    }
    EXPECT_EQ(SiteSnapshot::take(9), live);
    std::filesystem::remove(kept);
    linksite::destroySingletons();
}
