/*
 * Tests LogFilterKeys, which maps the log viewer's check boxes onto the logger's flag, CI and
 * control-field filters, and LogViewerFile, which reads log files and builds their names.
 * LogFilterKeysTest reuses LogFixture's logger and recording sink. It counts WM_LOG_AUTO_SCROLL
 * messages to see whether storing the boxes asked for a redisplay.
 */
#include "core/log/LogFilterKeys.h"
#include "core/log/LogViewerFile.h"
#include "core/settings/Messages.h"

#include "LogTestSupport.h"

#include <fstream>
#include <set>

namespace {

class LogFilterKeysTest : public logtest::LogFixture {
protected:
    std::size_t refreshes() const { return m_sink->count(WM_LOG_AUTO_SCROLL); }
    // Looks up a box's position in allKeys, which is the order that read and store use. An unknown
    // name fails the test but returns 0 so the test can go on.
    std::size_t indexOf(const std::string &name) const
    {
        const auto keys = LogFilterKeys::allKeys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (name == keys[i].name)
                return i;
        ADD_FAILURE() << name;
        return 0;
    }
};

TEST_F(LogFilterKeysTest, EveryKeyHasOneCheckBoxAndTheUnlistedKeysAreLeftAlone)
{
    const auto keys = LogFilterKeys::allKeys();
    EXPECT_EQ(keys.size(), 13u + 17u + 5u + 8u + 8u + 4u);
    std::set<int> flags;
    for (const auto &key : keys)
        if (key.map == LogFilterKeys::Map::Flag)
            flags.insert(key.key);
    // 25 distinct flags have a box, and LF_AMS is not among them, so store must never touch it.
    EXPECT_EQ(flags.size(), 25u);
    EXPECT_EQ(flags.count(LF_AMS), 0u);

    m_logger.storeFlagFilter(LF_AMS, false);
    m_logger.storeCiFilter(0x44, false);
    std::vector<bool> hidden(keys.size(), false);
    EXPECT_TRUE(LogFilterKeys::store(m_logger, hidden));
    EXPECT_FALSE(m_logger.getFlagFilter(LF_RX));
    EXPECT_FALSE(m_logger.getFlagFilter(LF_AMS));
    EXPECT_FALSE(m_logger.getCiFilter(0x44));
    EXPECT_TRUE(m_logger.getCiFilter(0xFF));
    EXPECT_TRUE(m_logger.getControlFieldFilter(0xFF));
}

TEST_F(LogFilterKeysTest, StoresAndRefreshesOnceOnlyWhenSomethingChanged)
{
    std::vector<bool> shown = LogFilterKeys::read(m_logger);
    // Storing exactly what read returned changes nothing, so store returns false and no refresh is
    // sent.
    EXPECT_FALSE(LogFilterKeys::store(m_logger, shown));
    EXPECT_EQ(refreshes(), 0u);

    shown[indexOf("cbDevData")] = false;
    shown[indexOf("cbSignalBroadcast")] = false;
    shown[indexOf("cbHDLC")] = false;
    // Three boxes cleared at once give one refresh, not three. Between them they turn off CIs
    // 0x4A, 0x47 and 0x48 and the HDLC link flag, while 0x46 stays on.
    EXPECT_TRUE(LogFilterKeys::store(m_logger, shown));
    EXPECT_EQ(refreshes(), 1u);
    EXPECT_FALSE(m_logger.getCiFilter(0x4A));
    EXPECT_FALSE(m_logger.getCiFilter(0x47));
    EXPECT_FALSE(m_logger.getCiFilter(0x48));
    EXPECT_FALSE(m_logger.getFlagFilter(LF_RS232_HDLC));
    EXPECT_TRUE(m_logger.getCiFilter(0x46));
    EXPECT_EQ(LogFilterKeys::read(m_logger), shown);

    // A vector whose length does not match the key list is refused: store returns false and sends
    // no refresh.
    EXPECT_FALSE(LogFilterKeys::store(m_logger, std::vector<bool>(3, false)));
    EXPECT_EQ(refreshes(), 1u);
}

TEST(LogViewerFileTest, ReadsEveryLineEndAndNamesTheFile)
{
    TempProgramFolder folder;
    const auto path = folder.path() / "TPR_2026_01_02_03_04_05(1).LOG";
    // The file mixes CRLF, a lone CR and a lone LF, and ends with byte 0xA3 and no line end. read
    // turns every line end into \n and keeps the high byte unchanged.
    std::ofstream(path, std::ios::binary) << "one\r\ntwo\rthree\nfour\xA3";
    std::string text;
    ASSERT_TRUE(LogViewerFile::read(path.string(), text));
    EXPECT_EQ(text, "one\ntwo\nthree\nfour\xA3");
    EXPECT_EQ(LogViewerFile::fileNamePart(path.string()), "TPR_2026_01_02_03_04_05(1).LOG");
    EXPECT_EQ(LogViewerFile::caption("x.LOG"), "Log Viewer - x.LOG");
    text = "kept";
    // A missing file, a folder and an empty path all make read return false without touching text.
    EXPECT_FALSE(LogViewerFile::read((folder.path() / "none.LOG").string(), text));
    EXPECT_FALSE(LogViewerFile::read(folder.path().string(), text));
    EXPECT_FALSE(LogViewerFile::read("", text));
    EXPECT_EQ(text, "kept");
}

} // namespace
