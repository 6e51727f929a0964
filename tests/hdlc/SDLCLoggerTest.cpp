/*
 * Checks SDLCLogger's file output. Nothing is written while it is off, and turning it on returns
 * the new file name. Each frame becomes one line of time, direction and frame text ending in CRLF.
 * When a file passes the rotation size, the line that crosses stays in it, the next line starts
 * part two, and the sink is told once.
 */
#include "HdlcFixture.h"

#include "comms/hdlc/SDLCLogger.h"
#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string readFile(const std::filesystem::path &path)
{
    // The file is read in binary so the CRLF line ends reach the comparison unchanged.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class SDLCLoggerTest : public HdlcFixture {
protected:
    std::filesystem::path logPath(const std::string &name) const
    {
        return std::filesystem::path(LogFolder::path()) / name;
    }

    SDLCLogger m_logger{m_sink};
};

TEST_F(SDLCLoggerTest, OffWritesNothingAndOnNamesTheNewFile)
{
    m_logger.logReceived(SDLCFrame({0x05, 0x73}, false), DateTimestamp(9, 15, 2, 45));
    // Logging while disabled does not even create the log folder.
    EXPECT_FALSE(std::filesystem::exists(LogFolder::path()));
    const std::string name = m_logger.setEnabled(true);
    // HDLC_YYYY_MM_DD_hh_mm_ss(1).LOG
    ASSERT_EQ(name.size(), std::string("HDLC_2024_03_05_14_03_07(1).LOG").size()) << name;
    EXPECT_EQ(name.rfind("HDLC_", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 7), "(1).LOG");
    EXPECT_TRUE(m_logger.isEnabled());
    // Turning logging off returns Not selected in place of a file name.
    EXPECT_EQ(m_logger.setEnabled(false), "Not selected");
}

TEST_F(SDLCLoggerTest, OneLinePerFrameWithTimeAndDirection)
{
    const std::string name = m_logger.setEnabled(true);
    const SDLCFrame ua({0x05, 0x73}, false);
    const SDLCFrame rr(5, 1, FT_RR, 0, 0);
    m_logger.logReceived(ua, DateTimestamp(9, 15, 2, 45));
    m_logger.logTransmitted(rr, DateTimestamp(9, 15, 2, 50));
    // The last timestamp field prints as three-digit milliseconds, so DateTimestamp(9, 15, 2, 45)
    // becomes 09:15:02.045.
    EXPECT_EQ(readFile(logPath(name)),
              "09:15:02.045 RX " + ua.toText("") + "\r\n09:15:02.050 TX " + rr.toText("") + "\r\n");
}

TEST_F(SDLCLoggerTest, TheLineThatCrossesTheLimitStaysAndTheNextGoesToPartTwo)
{
    const std::string name = m_logger.setEnabled(true);
    std::filesystem::create_directories(LogFolder::path());
    {
        std::ofstream fill(logPath(name), std::ios::binary);
        // The file is filled to 10 bytes below the rotation size, so the first logged line crosses
        // the limit.
        fill << std::string(LogFolder::rotationSize - 10, 'x');
    }
    const SDLCFrame ua({0x05, 0x73}, false);
    m_logger.logReceived(ua, DateTimestamp(9, 15, 2, 45));
    m_logger.logReceived(ua, DateTimestamp(9, 15, 2, 46));
    const std::string text = readFile(logPath(name));
    // The crossing line is still written whole into the first file.
    EXPECT_EQ(text.substr(LogFolder::rotationSize - 10), "09:15:02.045 RX " + ua.toText("") + "\r\n");
    std::string second = name;
    second.replace(second.find("(1)"), 3, "(2)");
    EXPECT_EQ(readFile(logPath(second)), "09:15:02.046 RX " + ua.toText("") + "\r\n");
    // Exactly one file-change notice reaches the sink for the move to part two.
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 1u);
}
