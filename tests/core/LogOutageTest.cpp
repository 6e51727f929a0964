// Logging through a LOG folder that cannot be written for a while: nothing is lost up to the bound,
// the rest is accounted for, and a write cut short never leaves half a line.
#include "LogTestSupport.h"
#include "core/log/LogFolder.h"
#include "core/log/RotatingLogFile.h"
#include "core/settings/Messages.h"

#include <csignal>
#include <sys/resource.h>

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
    EXPECT_EQ(m_sink->count(WM_LOG_WRITE_FAILED), 2u); // once for each file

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

} // namespace
