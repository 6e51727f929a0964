// Logging through a LOG folder that cannot be written for a while: nothing is lost up to the bound,
// the rest is accounted for, and a write cut short never leaves half a line.
#include "LogTestSupport.h"
#include "core/log/LogFolder.h"
#include "core/log/RotatingLogFile.h"
#include "core/settings/Messages.h"
#include "support/Patience.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace logtest;
namespace fs = std::filesystem;

DateTimestamp at(int second)
{
    return DateTimestamp(10, 0, static_cast<uint16_t>(second), 250);
}

// A file where the LOG folder should be: nothing can be written there, even as root.
void blockLogFolder(const fs::path &folder)
{
    fs::remove_all(folder);
    std::ofstream(folder, std::ios::binary) << "not a folder";
}

class LogOutageTest : public LogFixture {};

TEST_F(LogOutageTest, EntriesLoggedDuringAnOutageReachBothFilesInOrderOnceWritingWorks)
{
    const std::string logName = m_logger.newLogFileName(11);
    const std::string recordName = m_logger.setRecording(true);
    logSerialTx(frame(5, 0x22, 0, 0), at(0));
    blockLogFolder(logFolder());
    for (int i = 1; i <= 50; ++i)
        logSerialTx(frame(static_cast<uint8_t>(i), 0x22, 0, 0), at(i));
    EXPECT_EQ(writeFailures(), 2u); // once for each file

    fs::remove(logFolder());
    logSerialTx(frame(51, 0x22, 0, 0), at(51));

    const std::string record = readFile(logFolder() / recordName);
    std::string expected;
    for (int i = 1; i <= 51; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "10:00:%02d.250 TX %02X 22 00 00 %02X \r\n", i, i,
                      static_cast<unsigned>(i ^ 0x22));
        expected += line;
    }
    EXPECT_EQ(record, expected);
    const std::string log = readFile(logFolder() / logName);
    size_t position = 0;
    for (int i = 1; i <= 51 && position != std::string::npos; ++i) {
        char header[64];
        std::snprintf(header, sizeof header, "10:00:%02d.25 TX [%02X 22 00 00 %02X] Status Request\r\n", i, i,
                      static_cast<unsigned>(i ^ 0x22));
        position = log.find(header, position);
        EXPECT_NE(position, std::string::npos) << "entry " << i << " missing or out of order";
    }
}

TEST_F(LogOutageTest, PastTheBoundOneLineTellsHowManyWereLostAndWhen)
{
    RotatingLogFile file(3);
    file.begin("bounded.LOG");
    blockLogFolder(logFolder());
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(file.write("entry " + std::to_string(i) + "\n", at(i)).written);
    EXPECT_EQ(file.waitingCount(), 3u);
    EXPECT_EQ(file.lostCount(), 3);

    fs::remove(logFolder());
    EXPECT_TRUE(file.write("entry 7\n", at(7)).written);
    EXPECT_EQ(readFile(logFolder() / "bounded.LOG"),
              "entry 1\r\nentry 2\r\nentry 3\r\n"
              " 3 entries could not be written and are lost, from 10:00:04.250 to 10:00:06.250\r\n"
              "entry 7\r\n");
    EXPECT_EQ(file.waitingCount(), 0u);
    EXPECT_EQ(file.lostCount(), 0);
}

// The process's file-size limit stands in for a full disk: a write past it is cut short and the
// next one fails, exactly as when the disk fills up mid-line.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(LogOutageTest, AWriteCutShortByAFullDiskIsTakenBackAndWrittenWholeLater)
{
    RotatingLogFile file;
    file.begin("full.LOG");
    ASSERT_TRUE(file.write("first line\n", at(1)).written);
    const std::string line(200, 'x');
    {
        FileSizeLimit full(fs::file_size(logFolder() / "full.LOG") + 50);
        if (!full.set())
            GTEST_SKIP() << "cannot lower the file-size limit here";
        const RotatingLogFile::Outcome outcome = file.write(line + "\n", at(2));
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.error.empty());
        EXPECT_EQ(readFile(logFolder() / "full.LOG"), "first line\r\n");
    }
    EXPECT_TRUE(file.write("third\n", at(3)).written);
    EXPECT_EQ(readFile(logFolder() / "full.LOG"), "first line\r\n" + line + "\r\nthird\r\n");
}

// Entry i of a long run: a time of its own, so that every header is found once.
DateTimestamp runTime(int i)
{
    return DateTimestamp(static_cast<uint16_t>(10 + i / 3600), static_cast<uint16_t>(i / 60 % 60),
                         static_cast<uint16_t>(i % 60), 250);
}

DataPacket runFrame(int i)
{
    return frame(static_cast<uint8_t>(1 + i % 250), 0x22, 0, 0);
}

// How many of the run's entries from..to-1 the log file holds, counted in their order.
int headersInOrder(const std::string &log, int from, int to)
{
    int found = 0;
    size_t position = 0;
    for (int i = from; i < to; ++i) {
        const DateTimestamp time = runTime(i);
        const DataPacket packet = runFrame(i);
        char header[80];
        std::snprintf(header, sizeof header, "%s TX [%s] Status Request\r\n", time.getTimeText().c_str(),
                      packet.toHexText().c_str());
        position = log.find(header, position);
        if (position == std::string::npos)
            return found;
        ++found;
    }
    return found;
}

// The case met in the running program: the disk fills during a run, recording is switched off
// during the outage, and the space comes back only after the last frame. What waits reaches both
// files by the retry alone, every entry in its place.
TEST_F(LogOutageTest, WhatWaitsReachesItsFilesWhenSpaceComesBackAfterTheLastEntry)
{
    m_logger.setRetryInterval(20);
    const std::string logName = m_logger.newLogFileName(11);
    const std::string recordName = m_logger.setRecording(true);
    for (int i = 0; i < 1000; ++i)
        logSerialTx(runFrame(i), runTime(i));
    {
        FileSizeLimit full(
            std::min(fs::file_size(logFolder() / logName), fs::file_size(logFolder() / recordName)));
        if (!full.set())
            GTEST_SKIP() << "cannot lower the file-size limit here";
        for (int i = 1000; i < 1250; ++i)
            logSerialTx(runFrame(i), runTime(i));
        EXPECT_EQ(m_logger.setRecording(false), "Not selected");
        for (int i = 1250; i < 3000; ++i)
            logSerialTx(runFrame(i), runTime(i));
        EXPECT_EQ(m_logger.getWaitingCount(), 2000u + 250u);
        EXPECT_EQ(writeFailures(), 2u);
    }
    ASSERT_TRUE(waitUntil([&] { return m_logger.getWaitingCount() == 0; })) << m_logger.getWaitingCount();

    EXPECT_EQ(headersInOrder(readFile(logFolder() / logName), 0, 3000), 3000);
    const std::string record = readFile(logFolder() / recordName);
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1250);
    const std::string lastLine = "10:20:49.250 TX FA 22 00 00 D8 \r\n";
    ASSERT_GE(record.size(), lastLine.size());
    EXPECT_EQ(record.substr(record.size() - lastLine.size()), lastLine);
}

TEST_F(LogOutageTest, EntriesWaitForTheFileTheyWereMadeForAndNotTheNextOne)
{
    RotatingLogFile file;
    file.begin("first.LOG");
    ASSERT_TRUE(file.write("a0\n", at(0)).written);
    blockLogFolder(logFolder());
    EXPECT_FALSE(file.write("a1\n", at(1)).written);
    EXPECT_FALSE(file.write("a2\n", at(2)).written);
    // A new recording begun during the outage.
    file.begin("second.LOG");
    EXPECT_FALSE(file.write("b1\n", at(3)).written);
    EXPECT_FALSE(file.flush().written);
    EXPECT_EQ(file.waitingCount(), 3u);

    fs::remove(logFolder());
    const RotatingLogFile::Outcome outcome = file.flush();
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(outcome.error.empty());
    EXPECT_FALSE(file.hasWaiting());
    EXPECT_EQ(readFile(logFolder() / "first.LOG"), "a1\r\na2\r\n");
    EXPECT_EQ(readFile(logFolder() / "second.LOG"), "b1\r\n");
}

// At the end, what still cannot be written is at least told of in its file; when not even that
// can be written, the count comes back for the engineer to be told.
TEST_F(LogOutageTest, AtTheEndWhatCannotBeWrittenIsToldInItsFileOrCounted)
{
    RotatingLogFile file;
    file.begin("end.LOG");
    ASSERT_TRUE(file.write("first line\n", at(0)).written);
    const std::string entry(200, 'e');
    {
        FileSizeLimit nearlyFull(fs::file_size(logFolder() / "end.LOG") + 120);
        if (!nearlyFull.set())
            GTEST_SKIP() << "cannot lower the file-size limit here";
        for (int i = 1; i <= 5; ++i)
            EXPECT_FALSE(file.write(entry + "\n", at(i)).written);
        const RotatingLogFile::Unwritten left = file.finish();
        EXPECT_EQ(left.count(), 0);
        EXPECT_TRUE(left.files.empty());
        EXPECT_FALSE(file.hasWaiting());
    }
    EXPECT_EQ(
        readFile(logFolder() / "end.LOG"),
        "first line\r\n 5 entries could not be written and are lost, from 10:00:01.250 to 10:00:05.250\r\n");

    // The traffic logger's two files, neither of which can be written.
    const std::string logName = m_logger.newLogFileName(0);
    const std::string recordName = m_logger.setRecording(true);
    blockLogFolder(logFolder());
    for (int i = 0; i < 3; ++i)
        logSerialTx(runFrame(i), runTime(i));
    // Each file is told with its own count and reason.
    const RotatingLogFile::Unwritten left = m_logger.finish();
    EXPECT_EQ(left.count(), 6);
    ASSERT_EQ(left.files.size(), 2u);
    EXPECT_EQ(left.files[0].name, logName);
    EXPECT_EQ(left.files[1].name, recordName);
    for (const RotatingLogFile::Unwritten::File &lost : left.files) {
        EXPECT_EQ(lost.count, 3) << lost.name;
        EXPECT_NE(lost.error.find("Cannot"), std::string::npos) << lost.error;
    }
    EXPECT_EQ(m_logger.getWaitingCount(), 0u);
}

} // namespace
