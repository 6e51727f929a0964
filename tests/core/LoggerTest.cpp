/*
 * Tests Logger through LogFixture. It covers the 2000-entry history, file names per mode, the
 * 5-byte record file and the log file text, and rotation past 2,000,000 bytes. It also covers how
 * an unwritable LOG folder is reported, and every rule of passesFilters. The helpers build serial,
 * IP and HDLC LogEntry objects at a fixed noon so headers are predictable. fileLines splits files
 * on CRLF, the line end that LogFolder::toFileText writes.
 */
#include "core/base/CsvParser.h"
#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"
#include "support/LogDescriptions.h"

#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <functional>
#include <sstream>

using namespace logtest;

namespace {

const DateTimestamp noon(12, 0, 0, 0);

// The flags come in as framing, parity, lineBreak so that callers can omit the rarer ones.
// LogEntry wants them as lineBreak, framing, parity, and the call below reorders them.
LogEntry serialEntry(int direction, const DataPacket &packet, int family = 0, bool framing = false,
                     bool parity = false, bool lineBreak = false)
{
    return LogEntry(0, direction, ltRS485, family, "EMI442", packet, noon, "EMI442", 0, lineBreak, framing,
                    parity, false, nmcs2Describer());
}

// The station argument becomes the entry's IP address, which the station-filter cases vary; the
// indicator address text is "UNKNOWN".
LogEntry ipEntry(int direction, const DataPacket &packet, const std::string &station = "127.0.0.1:5000")
{
    return LogEntry(0, direction, 0, "EMI442", station, packet, noon, "EMI442", "UNKNOWN", false, false,
                    false, false, nmcs2Describer());
}

LogEntry hdlcEntry(int direction, ByteSequence bytes, bool valid = true)
{
    return LogEntry(0, direction, bytes, noon, valid, nmcs2Describer());
}

// Splits on "\r\n" only, so a lone "\r" stays inside a line. Text after the last CRLF becomes a
// final line, and a trailing CRLF adds no empty element: "a\r\nb" gives {"a","b"}, and "a\r\n"
// gives {"a"}.
std::vector<std::string> fileLines(const std::filesystem::path &path)
{
    const std::string text = readFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// prefix, then "yyyy_mm_dd_hh_mm_ss(1).LOG" with digits where the letters stand.
bool isDatedName(const std::string &name, const std::string &prefix)
{
    // 26 characters: each 'd' must be a digit and every other character must match exactly, so
    // only part (1) passes.
    const std::string shape = "dddd_dd_dd_dd_dd_dd(1).LOG";
    if (name.size() != prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        // The cast to unsigned char keeps std::isdigit defined for bytes above 0x7F.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

} // namespace

TEST(LogFolder, WritesLineEndsAsTheOtherPlatformsTextStreamsDid)
{
    // Each \n becomes \r\n and any \r already present is left as is, which is why "x\r\ny" comes
    // out with "\r\r\n".
    EXPECT_EQ(LogFolder::toFileText("a\nb\n\n"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(LogFolder::toFileText("x\r\ny"), "x\r\r\ny");
    // nextPartName raises part in place and rewrites the number in parentheses, growing from one
    // digit to two at (9) to (10).
    int part = 1;
    EXPECT_EQ(LogFolder::nextPartName("TPR_2024_01_02_03_04_05(1).LOG", part),
              "TPR_2024_01_02_03_04_05(2).LOG");
    EXPECT_EQ(part, 2);
    part = 9;
    EXPECT_EQ(LogFolder::nextPartName("OFF_2024_01_02_03_04_05(9).LOG", part),
              "OFF_2024_01_02_03_04_05(10).LOG");
}

class LoggerTest : public LogFixture {};

TEST_F(LoggerTest, HistoryKeepsTheLast2000Entries)
{
    // 2001 entries, each distinct: entry i has address 1+(i>>8) and last data byte i&0xFF. Entry 1
    // is frame(1,0x23,0,1), and entry 2000 gives address 8 and data 0xD0.
    for (int i = 0; i <= 2000; ++i)
        logSerialTx(frame(static_cast<uint8_t>(1 + (i >> 8)), 0x23, 0, static_cast<uint8_t>(i)));
    const auto history = m_logger.getHistory();
    ASSERT_EQ(history.size(), 2000u);
    // The first entry went; the second is now the oldest.
    EXPECT_EQ(history.front()->getPacket().toHexText(), frame(1, 0x23, 0, 1).toHexText());
    EXPECT_EQ(history.back()->getPacket().toHexText(), frame(8, 0x23, 0, 0xD0).toHexText());
}

TEST_F(LoggerTest, LogFileNamesFollowTheMode)
{
    const struct {
        int mode;
        const char *prefix;
    } cases[] = {{0, "TPR_"},       {1, "IP_"},     {2, "LCC_"},      {3, "DIAG_"}, {4, "TEST_"},
                 {5, "MON_5BYTE_"}, {6, "MON_IP_"}, {7, "MON_HDLC_"}, {8, "SCR_"},  {9, "IP_SCR_"},
                 {10, "OFF_"},      {11, "OFF_"},   {12, "TER_"},     {13, "OFF_"}, {-1, "OFF_"}};
    for (const auto &c : cases) {
        const std::string name = m_logger.newLogFileName(c.mode);
        EXPECT_TRUE(isDatedName(name, c.prefix)) << c.mode << ": " << name;
    }
}

TEST_F(LoggerTest, RecordingNamesANewFileEachTimeItIsSwitchedOn)
{
    EXPECT_FALSE(m_logger.isRecording());
    EXPECT_EQ(m_logger.getRecordFileName(), "");
    // Turning recording on returns the new "5BYTE_" file name; turning it off returns "Not
    // selected", and before the first switch-on the name is empty.
    const std::string name = m_logger.setRecording(true);
    EXPECT_TRUE(isDatedName(name, "5BYTE_")) << name;
    EXPECT_TRUE(m_logger.isRecording());
    EXPECT_EQ(m_logger.getRecordFileName(), name);
    EXPECT_EQ(m_logger.setRecording(false), "Not selected");
    EXPECT_FALSE(m_logger.isRecording());
}

TEST_F(LoggerTest, RecordLinesCarryTimeDirectionBytesAndTheFirstErrorWord)
{
    const std::string name = m_logger.setRecording(true);
    // A record line holds the time to milliseconds, TX or RX, the bytes in hex, and then one word.
    // The word is blank for a good frame, which leaves a trailing space. The cases show the order
    // the word is chosen in: BREAK, FRAME, PARITY, SHORT, CHECKSUM, CONTROL, DATA.
    logSerialTx(frame(5, 0x22, 0, 0), DateTimestamp(14, 3, 9, 500));

    const struct {
        const char *what;
        DataPacket packet;
        bool lineBreak, framing, parity;
        const char *line;
    } cases[] = {
        {"break first", frame(1, 0x23, 0, 0), true, true, false, "12:00:00.000 RX 01 23 00 00 22 BREAK"},
        {"framing and a bad check byte", packetOf({1, 0x23, 0, 0, 0}), false, true, false,
         "12:00:00.000 RX 01 23 00 00 00 FRAME"},
        {"parity", frame(1, 0x23, 0, 0), false, false, true, "12:00:00.000 RX 01 23 00 00 22 PARITY"},
        {"four bytes", packetOf({1, 0x22, 0, 0}), false, false, false, "12:00:00.000 RX 01 22 00 00 SHORT"},
        {"bad check byte", packetOf({1, 0x22, 0, 0, 0}), false, false, false,
         "12:00:00.000 RX 01 22 00 00 00 CHECKSUM"},
        {"no such code", frame(1, 0x28, 0, 0), false, false, false, "12:00:00.000 RX 01 28 00 00 29 CONTROL"},
        {"status request with data", frame(1, 0x22, 1, 0), false, false, false,
         "12:00:00.000 RX 01 22 01 00 22 DATA"},
        {"good reply", frame(1, 0x23, 0, 5), false, false, false, "12:00:00.000 RX 01 23 00 05 27 "},
    };
    for (const auto &c : cases)
        logSerialRx(c.packet, c.lineBreak, c.framing, c.parity);

    const auto lines = fileLines(logFolder() / name);
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    EXPECT_EQ(lines[0], "14:03:09.500 TX 05 22 00 00 27 ");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i + 1], cases[i].line) << cases[i].what;
    // The first 33 raw bytes are the 31-character line plus CRLF, proving the trailing blank is
    // kept and the line ends in CRLF.
    EXPECT_EQ(readFile(logFolder() / name).substr(0, 33), "14:03:09.500 TX 05 22 00 00 27 \r\n");
}

TEST_F(LoggerTest, RecordFileReadsBackFieldByFieldAsTheReplayerReadsIt)
{
    const std::string name = m_logger.setRecording(true);
    logSerialTx(frame(1, 0x22, 0, 0), DateTimestamp(23, 59, 59, 900));
    logSerialRx(packetOf({1, 0x23, 0, 5}), false, false, false, DateTimestamp(0, 0, 0, 100));
    // The replayer's reader: blanks separate fields and a line beginning with one is skipped.
    CsvParser reader(' ', ' ');
    ASSERT_TRUE(reader.open((logFolder() / name).string()));
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    bool endOfLine = false;
    // Fields are gathered into the current record, and each line end starts a new one. Empty
    // fields from doubled or trailing blanks are dropped, along with a last record left empty.
    while (reader.getNextField(field, endOfLine)) {
        if (!field.empty())
            records.back().push_back(field);
        if (endOfLine)
            records.emplace_back();
    }
    if (!field.empty())
        records.back().push_back(field);
    if (records.back().empty())
        records.pop_back();
    // The 4-byte RX packet gets SHORT where a check byte would be. Times on either side of
    // midnight are written as they are.
    EXPECT_EQ(records, (std::vector<std::vector<std::string>>{
                           {"23:59:59.900", "TX", "01", "22", "00", "00", "23"},
                           {"00:00:00.100", "RX", "01", "23", "00", "05", "SHORT"}}));
}

TEST_F(LoggerTest, OnlyRs485EntriesAreRecordedAndOnlyWhileRecording)
{
    const std::string logName = m_logger.newLogFileName(1);
    const std::string recordName = m_logger.setRecording(true);
    m_logger.logIpTransmitted(DeviceDescription::ip(0, "EMI442", "127.0.0.1:5000", "EMI442", "UNKNOWN"),
                              packetOf({0x22, 0, 0}), noon);
    m_logger.logHdlcReceived({0x0A, 0x01, 0x21}, noon);
    m_logger.logHdlcInvalid({0x0A, 0x01, 0x21}, noon);
    // IP and HDLC entries go only to the log file, so the record file is never even created.
    EXPECT_FALSE(std::filesystem::exists(logFolder() / recordName));

    m_logger.setRecording(false);
    logSerialTx(frame(5, 0x22, 0, 0));
    // An RS485 frame logged after recording is switched off does not create the record file
    // either.
    EXPECT_FALSE(std::filesystem::exists(logFolder() / recordName));
    // The log file has all four records.
    const std::string log = readFile(logFolder() / logName);
    for (const char *header : {"127.0.0.1:5000 TX [22 00 00] Status Request\r\n",
                               "RX TRANSPONDER 012 STATION STATUS DATA\r\n", "RX INVALID\r\n"})
        EXPECT_NE(log.find(header), std::string::npos) << header;
    EXPECT_NE(log.find("[05 22 00 00 27] Status Request"), std::string::npos);
}

TEST_F(LoggerTest, LogFileRecordsAreHeaderDetailAndThreeEmptyLines)
{
    const std::string name = m_logger.newLogFileName(0);
    logSerialTx(frame(5, 0x22, 0, 0), DateTimestamp(14, 3, 9, 500));
    m_logger.logIpTransmitted(DeviceDescription::ip(0, "EMI442", "127.0.0.1:5000", "EMI442", "UNKNOWN"),
                              packetOf({0x22, 0, 0}), noon);
    m_logger.logHdlcTransmitted({0x0A, 0x01, 0x20}, noon);
    m_logger.logHdlcTransmitted({0xFF, 0x01, 0x47}, noon);
    m_logger.logHdlcInvalid({0x0A, 0x01, 0x20}, noon);

    // A serial record here is the header and three empty lines. IP and HDLC records add a blank
    // line, a "HEX:" line and a description block. Description lines end "\r\r\n" because their
    // text already holds \r\n, which toFileText turns into \r\r\n. Headers show two decimals, the
    // HDLC destination 0x0A is printed as "012" (10 in octal), and 0xFF is printed as "BROADCAST".
    const std::string expected =
        "14:03:09.50 TX [05 22 00 00 27] Status Request\r\n\r\n\r\n\r\n"
        "12:00:00.00 127.0.0.1:5000 TX [22 00 00] Status Request\r\n"
        "\r\nHEX:22 00 00\r\n\r\n\r\n"
        "12:00:00.00 TX TRANSPONDER 012 STATION STATUS REQUEST\r\n"
        "\r\nHEX:0A 01 20\r\n\r\nDescription:\r\r\nRequest Tranpsonder status\r\r\n\r\n\r\n\r\n"
        "12:00:00.00 TX BROADCAST DIM SIGNALS\r\n"
        "\r\nHEX:FF 01 47\r\n\r\nDescription:\r\r\nDim the light output.\r\r\n\r\n\r\n\r\n"
        "12:00:00.00 RX INVALID\r\n"
        "\r\nHEX:0A 01 20\r\n\r\nDescription:\r\nInvalid Message\r\n\r\n\r\n";
    EXPECT_EQ(readFile(logFolder() / name), expected);
}

TEST_F(LoggerTest, LogFileDescribesTheMessage)
{
    const std::string name = m_logger.newLogFileName(0);
    // A luminance broadcast has a reading whatever the device.
    const DataPacket luminance = frame(255, 0x2A, 1, 7);
    // Family 8 with "UNKNOWN" names still yields a detail reading "Level: 7" for this broadcast.
    m_logger.logTransmitted(ltRS485, DeviceDescription::serial(8, "UNKNOWN", "UNKNOWN", 0), luminance, noon);
    const LogEntry entry = serialEntry(LogEntry::transmitted, luminance, 8);
    const std::string detail = m_logger.getDetailText(entry);
    EXPECT_NE(detail.find("Level: 7"), std::string::npos) << detail;
    // The file record is exactly header, newline, detail and three newlines, passed through
    // toFileText.
    EXPECT_EQ(readFile(logFolder() / name),
              LogFolder::toFileText(m_logger.getHeaderText(entry) + "\n" + detail + "\n\n\n"));
}

// Cases show the order of the header's last word: Hardware Break before Framing Error, even with
// parity set. After those come Parity Error, Short Packet, Bad Checksum, Illegal Control Field and
// Illegal Data. An RS232 entry gets an empty header.
TEST_F(LoggerTest, HeaderNamesTheFirstFaultOrElseTheControlField)
{
    const struct {
        const char *what;
        LogEntry entry;
        const char *header;
    } cases[] = {
        {"good request", serialEntry(LogEntry::transmitted, frame(5, 0x22, 0, 0)),
         "12:00:00.00 TX [05 22 00 00 27] Status Request"},
        {"break before framing", serialEntry(LogEntry::received, frame(5, 0x23, 0, 0), 0, true, false, true),
         "12:00:00.00 RX [05 23 00 00 26] Hardware Break"},
        {"framing with a bad check byte",
         serialEntry(LogEntry::received, packetOf({5, 0x23, 0, 0, 0}), 0, true),
         "12:00:00.00 RX [05 23 00 00 00] Framing Error"},
        {"parity", serialEntry(LogEntry::received, frame(5, 0x23, 0, 0), 0, false, true),
         "12:00:00.00 RX [05 23 00 00 26] Parity Error"},
        {"short", serialEntry(LogEntry::received, packetOf({5, 0x23, 0, 0})),
         "12:00:00.00 RX [05 23 00 00] Short Packet"},
        {"bad check byte", serialEntry(LogEntry::received, packetOf({5, 0x23, 0, 0, 1})),
         "12:00:00.00 RX [05 23 00 00 01] Bad Checksum"},
        {"illegal code", serialEntry(LogEntry::received, frame(5, 0x28, 0, 0)),
         "12:00:00.00 RX [05 28 00 00 2D] Illegal Control Field"},
        {"illegal data", serialEntry(LogEntry::received, frame(5, 0x22, 0, 1)),
         "12:00:00.00 RX [05 22 00 01 26] Illegal Data"},
        {"IP request", ipEntry(LogEntry::transmitted, packetOf({0x22, 0, 0})),
         "12:00:00.00 127.0.0.1:5000 TX [22 00 00] Status Request"},
        {"IP short", ipEntry(LogEntry::received, packetOf({0x23, 0})),
         "12:00:00.00 127.0.0.1:5000 RX [23 00] Short Packet"},
        {"IP illegal code", ipEntry(LogEntry::received, packetOf({0x28, 0, 0})),
         "12:00:00.00 127.0.0.1:5000 RX [28 00 00] Illegal Control Field"},
        {"HDLC illegal CI", hdlcEntry(LogEntry::received, {0x0A, 0x01, 0x99}),
         "12:00:00.00 RX TRANSPONDER 012 ILLEGAL"},
        {"RS232",
         LogEntry(0, 1, ltRS232, 0, "EMI442", frame(5, 0x22, 0, 0), noon, "EMI442", 0, false, false, false,
                  false, nmcs2Describer()),
         ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_logger.getHeaderText(c.entry), c.header) << c.what;
}

TEST_F(LoggerTest, FilesRotatePastTwoMillionBytesWithOneNoticeEach)
{
    const std::string name = m_logger.newLogFileName(0);
    // One serial record is 54 bytes: the 46-character header and four CRLFs.
    const std::string record = "12:00:00.00 TX [05 22 00 00 27] Status Request\r\n\r\n\r\n\r\n";
    std::filesystem::create_directories(logFolder());
    {
        std::ofstream(logFolder() / name, std::ios::binary);
    }
    // After the next entry the file holds exactly 2,000,000 bytes: not yet past the limit.
    std::filesystem::resize_file(logFolder() / name, 2'000'000 - record.size());
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_EQ(std::filesystem::file_size(logFolder() / name), 2'000'000u);
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 0u);

    // This entry crosses the limit and stays in part 1; the next ones begin part 2.
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_EQ(std::filesystem::file_size(logFolder() / name), 2'000'000u + record.size());
    // The notice is sent once, when part 1 goes past the limit, and not again for later entries.
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 1u);
    logSerialTx(frame(5, 0x22, 0, 0));
    logSerialTx(frame(5, 0x22, 0, 0));
    std::string second = name;
    // Part 2's name swaps "(1)" for "(2)", as nextPartName does.
    second.replace(second.find("(1)"), 3, "(2)");
    EXPECT_EQ(readFile(logFolder() / second), record + record);
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 1u);
}

TEST_F(LoggerTest, RecordFileRotatesLikeTheLogFile)
{
    const std::string name = m_logger.setRecording(true);
    std::filesystem::create_directories(logFolder());
    {
        std::ofstream(logFolder() / name, std::ios::binary);
    }
    std::filesystem::resize_file(logFolder() / name, 2'000'000);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 1u);
    logSerialTx(frame(5, 0x22, 0, 0));
    std::string second = name;
    second.replace(second.find("(1)"), 3, "(2)");
    EXPECT_EQ(readFile(logFolder() / second), "12:00:00.000 TX 05 22 00 00 27 \r\n");
    EXPECT_EQ(m_sink->count(WM_LOG_FILE_CHANGED), 1u);
}

TEST_F(LoggerTest, MissingLogFolderIsCreated)
{
    // Each fixture has a fresh program folder with no LOG folder yet.
    ASSERT_FALSE(std::filesystem::exists(logFolder()));
    const std::string name = m_logger.newLogFileName(11);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(logFolder() / name));
    // Told once as written, now that it is there; never as failed.
    logSerialTx(frame(5, 0x22, 0, 0));
    std::vector<intptr_t> told;
    for (const auto &m : m_sink->messages())
        if (m.message == WM_LOG_WRITE_FAILED)
            told.push_back(m.lParam);
    // lParam carries the state: one writeWorks once the file exists, and no writeFailed.
    EXPECT_EQ(told, std::vector<intptr_t>{Logger::writeWorks});
}

TEST_F(LoggerTest, UnwritableLogFolderIsReportedOnceUntilWritingWorksAgain)
{
    // A file where the folder should be: neither the folder nor the log can be made (even as root).
    {
        // A file at the LOG path makes both creating the folder and opening the log fail.
        std::ofstream(logFolder(), std::ios::binary) << "not a folder";
    }
    const std::string name = m_logger.newLogFileName(0);
    for (int i = 0; i < 3; ++i)
        logSerialTx(frame(5, 0x22, 0, 0));
    // The files told as failed (or, given writeWorks, as written).
    auto failures = [&](intptr_t state = Logger::writeFailed) {
        std::vector<intptr_t> kinds;
        for (const auto &m : m_sink->messages())
            if (m.message == WM_LOG_WRITE_FAILED && m.lParam == state)
                kinds.push_back(m.wParam);
        return kinds;
    };
    // Three failing entries give one notice for the log file; the record file is not reported
    // while recording is off.
    EXPECT_EQ(failures(), std::vector<intptr_t>{Logger::logFileKind});
    EXPECT_NE(m_logger.getWriteErrorText().find("LOG"), std::string::npos) << m_logger.getWriteErrorText();
    // Nothing else is lost: the history and the display still have every entry.
    EXPECT_EQ(m_logger.getHistory().size(), 3u);
    EXPECT_EQ(m_displayer.getShownCount(), 3u);

    // Switching recording on adds one failure notice for the record file, separate from the log
    // file's.
    m_logger.setRecording(true);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_EQ(failures(), (std::vector<intptr_t>{Logger::logFileKind, Logger::recordFileKind}));

    // Once the folder can be made again, writing resumes; a later failure is told again.
    std::filesystem::remove(logFolder());
    m_logger.setRecording(false);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(logFolder() / name));
    // After the folder returns, a writeWorks notice for the log file is expected.
    const std::vector<intptr_t> written = failures(Logger::writeWorks);
    EXPECT_NE(std::find(written.begin(), written.end(), Logger::logFileKind), written.end())
        << "the window hears that the log is written again";
    std::filesystem::remove_all(logFolder());
    {
        std::ofstream(logFolder(), std::ios::binary) << "not a folder";
    }
    logSerialTx(frame(5, 0x22, 0, 0));
    logSerialTx(frame(5, 0x22, 0, 0));
    // A second blockage is told again once for the log file, even though two entries failed. No
    // new record-file notice appears because recording is off.
    EXPECT_EQ(failures(),
              (std::vector<intptr_t>{Logger::logFileKind, Logger::recordFileKind, Logger::logFileKind}));
}

TEST_F(LoggerTest, LogFileIsWrittenWithoutADisplayer)
{
    // With no displayer, the entry still reaches the log file, nothing is shown, and no
    // WM_LOG_ENTRIES_WAITING is sent.
    m_logger.setDisplayer(nullptr);
    const std::string name = m_logger.newLogFileName(0);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(logFolder() / name));
    EXPECT_EQ(m_displayer.getShownCount(), 0u);
    EXPECT_EQ(m_sink->count(WM_LOG_ENTRIES_WAITING), 0u);
}

TEST_F(LoggerTest, DisplayFilterRules)
{
    const LogEntry reply10 = serialEntry(LogEntry::received, frame(10, 0x23, 0, 0));
    const LogEntry reply11 = serialEntry(LogEntry::received, frame(11, 0x23, 0, 0));
    const LogEntry set10 = serialEntry(LogEntry::transmitted, frame(10, 0x20, 0, 0x25));
    const LogEntry flasher = serialEntry(LogEntry::transmitted, frame(255, 0x27, 0, 0), 8);
    const LogEntry framingBadCheck = serialEntry(LogEntry::received, packetOf({10, 0x23, 0, 0, 0}), 0, true);
    const LogEntry shortFraming = serialEntry(LogEntry::received, packetOf({10, 0x23, 0, 0}), 0, true);
    const LogEntry parity = serialEntry(LogEntry::received, frame(10, 0x23, 0, 0), 0, false, true);
    const LogEntry breakOnly = serialEntry(LogEntry::received, frame(10, 0x23, 0, 0), 0, false, false, true);
    const LogEntry badCheck = serialEntry(LogEntry::received, packetOf({10, 0x23, 0, 0, 1}));
    const LogEntry badCode = serialEntry(LogEntry::received, frame(10, 0x28, 0, 0));
    const LogEntry badData = serialEntry(LogEntry::received, frame(10, 0x22, 1, 0));
    const LogEntry ipReply = ipEntry(LogEntry::received, packetOf({0x23, 0, 0}));
    const LogEntry ipOther = ipEntry(LogEntry::received, packetOf({0x23, 0, 0}), "127.0.0.1:5001");
    const LogEntry ipMulticast = ipEntry(LogEntry::transmitted, packetOf({0x2A, 1, 7}), "224.0.0.12:10002");
    // 010 and 011 are octal literals, 8 and 9, which the "address 8" cases rely on.
    const LogEntry hdlcStatus10 = hdlcEntry(LogEntry::transmitted, {010, 1, 0x20});
    const LogEntry hdlcStatus11 = hdlcEntry(LogEntry::transmitted, {011, 1, 0x20});
    const LogEntry hdlcDim = hdlcEntry(LogEntry::transmitted, {255, 1, 0x47});
    const LogEntry hdlcIncomplete = hdlcEntry(LogEntry::received, {10, 1, 0x22});
    const LogEntry hdlcIllegal = hdlcEntry(LogEntry::received, {10, 1, 0x99});
    const LogEntry hdlcInvalid = hdlcEntry(LogEntry::received, {10, 1, 0x20}, false);
    const LogEntry faultReportTx = hdlcEntry(LogEntry::transmitted, {10, 1, 0x1D});
    const LogEntry faultReportRx = hdlcEntry(LogEntry::received, {10, 1, 0x1D});
    const LogEntry resetRx = hdlcEntry(LogEntry::received, {10, 1, 0x36});
    const LogEntry rs232 = LogEntry(0, 1, ltRS232, 0, "EMI442", frame(5, 0x22, 0, 0), noon, "EMI442", 0,
                                    false, false, false, false, nmcs2Describer());

    using Setup = std::function<void(Logger &)>;
    const auto none = [](Logger &) {};
    // Clears just the given flags and leaves every other key as it was.
    const auto hide = [](std::vector<int> flags) {
        return [flags](Logger &l) {
            for (int f : flags)
                l.storeFlagFilter(f, false);
        };
    };
    // Hides everything first and then re-enables only the given flags, showing which flags decide
    // an entry on their own.
    const auto onlyFlags = [](std::vector<int> flags) {
        return [flags](Logger &l) {
            l.setAllFilters(false);
            for (int f : flags)
                l.storeFlagFilter(f, true);
        };
    };
    const auto address = [](int a, std::vector<int> hidden = {}) {
        return [a, hidden](Logger &l) {
            l.setAddressFilter(a);
            for (int f : hidden)
                l.storeFlagFilter(f, false);
        };
    };
    // Sets the station filter and the broadcast method in the Configuration singleton. Method 1 is
    // the case names' UDP and 0 their TCP, and that choice decides whether multicast entries pass.
    const auto station = [](const std::string &s, std::vector<int> hidden = {}, int method = 1) {
        return [s, hidden, method](Logger &l) {
            l.setIpAddressFilter(s);
            Configuration::getInstance()->setIPBroadcastMethod(method);
            for (int f : hidden)
                l.storeFlagFilter(f, false);
        };
    };

    const struct {
        const char *what;
        Setup setup;
        // A reference is enough because the named entries above outlive the array.
        const LogEntry &entry;
        // Cases show several rules. A fault entry is decided by its fault flag alone: it passes
        // with RX, EMI and RS485 hidden, and passes with only its own flag set. An HDLC CI without
        // a key stays hidden even after setAllFilters(true). The address filter passes broadcasts
        // unless LF_BROADCAST is off, and hides IP and RS232 entries. An empty station shows
        // nothing.
        bool shown;
    } cases[] = {
        {"all shown: serial", none, reply10, true},
        {"all shown: IP", none, ipReply, true},
        {"all shown: HDLC", none, hdlcStatus10, true},
        {"all shown: RS232", none, rs232, true},
        {"an HDLC code without a key is never shown", none, hdlcIncomplete, false},
        {"nor after Show All", [](Logger &l) { l.setAllFilters(true); }, hdlcIncomplete, false},
        {"unless its key is set", [](Logger &l) { l.storeCiFilter(0x22, true); }, hdlcIncomplete, true},
        {"framing fault hidden by its flag", hide({LF_FRAMING_ERROR}), framingBadCheck, false},
        {"framing fault shown whatever else is off", hide({LF_RX, LF_EMI, LF_RS485}), framingBadCheck, true},
        {"short is judged before framing", hide({LF_FRAMING_ERROR}), shortFraming, true},
        {"short hidden by its flag", hide({LF_SHORT_PACKET}), shortFraming, false},
        {"parity by its flag", hide({LF_PARITY_ERROR}), parity, false},
        {"a break alone is no fault", hide({LF_FRAMING_ERROR, LF_PARITY_ERROR}), breakOnly, true},
        {"bad check byte by its flag", hide({LF_BAD_CHECKSUM}), badCheck, false},
        {"illegal code by its flag", hide({LF_ILLEGAL_CONTROL_FIELD}), badCode, false},
        {"illegal code shown by its flag alone", onlyFlags({LF_ILLEGAL_CONTROL_FIELD}), badCode, true},
        {"illegal data by its flag", hide({LF_ILLEGAL_DATA}), badData, false},
        {"illegal CI by its flag", hide({LF_ILLEGAL_CI}), hdlcIllegal, false},
        {"illegal CI shown by its flag alone", onlyFlags({LF_ILLEGAL_CI}), hdlcIllegal, true},
        {"invalid frame by its flag", hide({LF_INVALID_FRAME}), hdlcInvalid, false},
        {"Hide All then RS485 shows nothing", onlyFlags({LF_RS485}), reply10, false},
        {"Show All after Hide All",
         [](Logger &l) {
             l.setAllFilters(false);
             l.setAllFilters(true);
         },
         reply10, true},
        {"Show All keeps the address filter",
         [](Logger &l) {
             l.setAddressFilter(11);
             l.setAllFilters(true);
         },
         reply10, false},
        {"RX flag", hide({LF_RX}), reply10, false},
        {"TX flag", hide({LF_TX}), set10, false},
        {"TX flag leaves received entries", hide({LF_TX}), reply10, true},
        {"RS485 link flag", hide({LF_RS485}), reply10, false},
        {"RS232 link flag", hide({LF_RS232}), rs232, false},
        {"IP link flag", hide({LF_IP}), ipReply, false},
        {"HDLC link flag", hide({LF_RS232_HDLC}), hdlcStatus10, false},
        {"broadcast flag hides a flasher synchronisation", hide({LF_BROADCAST}), flasher, false},
        {"broadcast flag leaves a Set", hide({LF_BROADCAST}), set10, true},
        {"command flag hides a Set", hide({LF_COMMAND}), set10, false},
        {"response flag hides a reply", hide({LF_RESPONSE}), reply10, false},
        {"fault report sent is a command", hide({LF_COMMAND}), faultReportTx, false},
        {"fault report sent is no response", hide({LF_RESPONSE}), faultReportTx, true},
        {"fault report received is a response", hide({LF_RESPONSE}), faultReportRx, false},
        {"reset received is a command first", hide({LF_COMMAND}), resetRx, false},
        {"dim signals is a broadcast", hide({LF_BROADCAST}), hdlcDim, false},
        {"control field key", [](Logger &l) { l.storeControlFieldFilter(0x20, false); }, set10, false},
        {"control field key leaves others", [](Logger &l) { l.storeControlFieldFilter(0x20, false); },
         reply10, true},
        {"CI key 255 hides serial entries", [](Logger &l) { l.storeCiFilter(0xFF, false); }, reply10, false},
        {"control key 255 hides HDLC entries", [](Logger &l) { l.storeControlFieldFilter(0xFF, false); },
         hdlcStatus10, false},
        {"address 10: its reply", address(10), reply10, true},
        {"address 10: another address", address(10), reply11, false},
        {"address 10: a broadcast", address(10), flasher, true},
        {"address 10: a broadcast without the flag", address(10, {LF_BROADCAST}), flasher, false},
        {"address 10: IP never", address(10), ipReply, false},
        {"address 8: HDLC destination 8", address(010), hdlcStatus10, true},
        {"address 8: HDLC destination 9", address(010), hdlcStatus11, false},
        {"address 8: HDLC broadcast", address(010), hdlcDim, true},
        {"address 10: RS232 has no address", address(10), rs232, false},
        {"station: its own", station("127.0.0.1:5000"), ipReply, true},
        {"station: another", station("127.0.0.1:5000"), ipOther, false},
        {"station: a serial entry", station("127.0.0.1:5000"), reply10, false},
        {"station: multicast over UDP", station("127.0.0.1:5000"), ipMulticast, true},
        {"station: multicast without the flag", station("127.0.0.1:5000", {LF_BROADCAST}), ipMulticast,
         false},
        {"station: multicast address over TCP", station("127.0.0.1:5000", {}, 0), ipMulticast, false},
        {"empty station: nothing", station(""), ipReply, false},
        {"empty station: nothing serial", station(""), reply10, false},
        {"address filter off again",
         [](Logger &l) {
             l.setAddressFilter(11);
             l.clearAddressFilter();
         },
         reply10, true},
    };
    for (const auto &c : cases) {
        // A new Logger per case, with no displayer or sink, starts from the default filters.
        Logger logger(nullptr, nullptr, nmcs2Describer());
        c.setup(logger);
        EXPECT_EQ(logger.passesFilters(c.entry), c.shown) << c.what;
        // Resets the singleton so a station case's broadcast method cannot carry into the next
        // case.
        Configuration::destroyInstance();
    }
}

TEST_F(LoggerTest, EachFamilyHasItsFlag)
{
    const struct {
        int family;
        int flag;
    } cases[] = {{0, LF_EMI}, {1, LF_EMS}, {2, LF_MS3},     {3, LF_MS4},
                 {4, LF_AMS}, {5, LF_VMS}, {6, LF_EMI94XX}, {8, LF_UNKNOWN_DEVICE}};
    // Family 7 is missing here; HDLC entries have family 7, and the check below ties them to
    // LF_TPR.
    for (const auto &c : cases) {
        const LogEntry entry = serialEntry(LogEntry::received, frame(10, 0x23, 0, 0), c.family);
        Logger logger(nullptr, nullptr, nmcs2Describer());
        EXPECT_TRUE(logger.passesFilters(entry)) << c.family;
        logger.storeFlagFilter(c.flag, false);
        EXPECT_FALSE(logger.passesFilters(entry)) << c.family;
    }
    Logger logger(nullptr, nullptr, nmcs2Describer());
    // Hiding LF_TPR hides an HDLC entry and also a serial entry of family 9.
    logger.storeFlagFilter(LF_TPR, false);
    EXPECT_FALSE(logger.passesFilters(hdlcEntry(LogEntry::received, {10, 1, 0x21})));
    EXPECT_FALSE(logger.passesFilters(serialEntry(LogEntry::received, frame(10, 0x23, 0, 0), 9)));
}

TEST_F(LoggerTest, FilterAccessorsKeepEveryKeyAndIgnoreFlagsOutOfRange)
{
    for (int key : {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x2C, 0x30, 0x31, 0xFF})
        EXPECT_TRUE(m_logger.getControlFieldFilter(key)) << key;
    for (int key : {0x10, 0x1B, 0x1D, 0x20, 0x21, 0x23, 0x25, 0x27, 0x29, 0x36,
                    0x39, 0x3F, 0x40, 0x43, 0x44, 0x46, 0x47, 0x48, 0x4A, 0xFF})
        EXPECT_TRUE(m_logger.getCiFilter(key)) << key;
    // 0x22 is no CI key and 0x28 no control-field key, so both read false.
    EXPECT_FALSE(m_logger.getCiFilter(0x22));
    EXPECT_FALSE(m_logger.getControlFieldFilter(0x28));
    // Flags outside 0..logFilterFlagCount-1, such as 26 and -1, are ignored when stored and read
    // as false.
    m_logger.storeFlagFilter(26, false);
    m_logger.storeFlagFilter(-1, false);
    EXPECT_FALSE(m_logger.getFlagFilter(26));
    for (int flag = 0; flag < logFilterFlagCount; ++flag)
        EXPECT_TRUE(m_logger.getFlagFilter(flag)) << flag;
    // Hide All clears CI keys and flags alike, including those that have no check box.
    m_logger.setAllFilters(false);
    EXPECT_FALSE(m_logger.getCiFilter(0x44));
    EXPECT_FALSE(m_logger.getFlagFilter(LF_AMS));
}
