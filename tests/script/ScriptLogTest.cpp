#include "ScriptHarness.h"
#include "ScriptLogFiles.h"

#include "core/log/LogFolder.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

SystemTime fixedTime()
{
    return fixedLocalTime(2014, 3, 5, 9, 7, 2, 450);
}

// A harness whose interpreter reads the fixed local time.
struct LogHarness : ScriptHarness {
    LogHarness() { processor->setLocalClock(fixedTime); }
    std::filesystem::path logFolder() const { return folder.path() / "LOG"; }
    // Makes a file of the LOG folder just short of the rotation size.
    void fill(const std::string &name, std::size_t missing)
    {
        std::filesystem::create_directories(logFolder());
        std::ofstream out(logFolder() / name, std::ios::binary);
        out << std::string(static_cast<std::size_t>(LogFolder::rotationSize) - missing, 'x');
    }
};

TEST(ScriptLog, TheFirstLineCreatesTheFolderAndTheDatedFileWithCrLfLines)
{
    LogHarness harness;
    ASSERT_TRUE(harness.open({"LOG \"first @1A\"", "LOG \"\"", "LOG \"two#0Alines\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_TRUE(harness.runtimeErrors().empty());
    EXPECT_EQ(readFile(harness.logFolder() / "TSR_2014_03_05_09_07_02(1).LOG"),
              "first 0\r\n\r\ntwo\r\nlines\r\n");
}

TEST(ScriptLog, LogFileNamesTheFileWithNameTimeNumberAndExtension)
{
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"LOGFILE \"RESULT\"", "LOG \"a\""}, "RESULT_2014_03_05_09_07_02(1).LOG"},
        {{"LOGFILE \"R@1A\", \"TXT\"", "LOG \"a\""}, "R0_2014_03_05_09_07_02(1).TXT"},
    };
    for (const auto &[script, name] : cases) {
        LogHarness harness;
        ASSERT_TRUE(harness.open(script));
        ASSERT_TRUE(harness.runToEnd());
        EXPECT_EQ(readFile(harness.logFolder() / name), "a\r\n") << name;
        EXPECT_EQ(harness.processor->getCurrentLogFile(), (harness.logFolder() / name).string());
    }
}

// The line that crosses 2,000,000 bytes stays in its file; the next begins the next number.
TEST(ScriptLog, RotationCutsTheNameAtItsFirstBracketedNumber)
{
    struct Case {
        const char *name;
        const char *extension;
        const char *next;
    };
    const Case cases[] = {
        {"TSR_2014_03_05_09_07_02(1).LOG", "LOG", "TSR_2014_03_05_09_07_02(2).LOG"},
        {"RESULT_2014_03_05_09_07_02(1).TXT", "TXT", "RESULT_2014_03_05_09_07_02(2).TXT"},
        // A name that holds the bracketed number twice is cut at the first.
        {"A(1).LOG_2014_03_05_09_07_02(1).LOG", "LOG", "A(2).LOG"},
        // The extension changed since the file was named: the next number goes after the whole name.
        {"TSR_2014_03_05_09_07_02(1).LOG", "TXT", "TSR_2014_03_05_09_07_02(1).LOG(2).TXT"},
    };
    for (const Case &c : cases) {
        LogHarness harness;
        Processor &processor = *harness.processor;
        processor.setLogFile(c.name);
        processor.setLogExtension(c.extension);
        harness.fill(c.name, 4);
        processor.writeLogLine("crossing");
        EXPECT_EQ(processor.getLogFileNumber(), 2) << c.name;
        processor.writeLogLine("next");
        const std::string old = readFile(harness.logFolder() / c.name);
        EXPECT_EQ(old.substr(old.size() - 10), "crossing\r\n") << c.name;
        EXPECT_EQ(readFile(harness.logFolder() / c.next), "next\r\n") << c.name;
    }
}

TEST(ScriptLog, ALineThatStaysWithinTheLimitDoesNotRotate)
{
    LogHarness harness;
    harness.processor->setLogFile("A(1).LOG");
    harness.fill("A(1).LOG", 6);
    harness.processor->writeLogLine("1234"); // exactly 2,000,000 bytes with its line end
    EXPECT_EQ(harness.processor->getLogFileNumber(), 1);
    EXPECT_EQ(std::filesystem::file_size(harness.logFolder() / "A(1).LOG"), LogFolder::rotationSize);
}

TEST(ScriptLog, AResetStartsANewNumberOneFileAndARunEndForgetsTheChoice)
{
    LogHarness harness;
    ASSERT_TRUE(harness.open({"LOGFILE \"X\", \"TXT\"", "LOG \"a\""}));
    ASSERT_TRUE(harness.runToEnd());
    // The run's end clears the choice but keeps the name, so SHOWLOG alone names it.
    EXPECT_EQ(harness.processor->getCurrentLogFile(),
              (harness.logFolder() / "X_2014_03_05_09_07_02(1).TXT").string());
    ASSERT_TRUE(harness.open({"SHOWLOG", "LOG \"b\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getRequestedLogFile(),
              (harness.logFolder() / "X_2014_03_05_09_07_02(1).TXT").string());
    EXPECT_EQ(readFile(harness.logFolder() / "TSR_2014_03_05_09_07_02(1).LOG"), "b\r\n");
}

TEST(ScriptLog, ShowAndPrintNameAFileOfTheLogFolder)
{
    LogHarness harness;
    ASSERT_TRUE(harness.open({"SHOWLOG"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getRequestedLogFile(), "");
    EXPECT_EQ(harness.sink->count(WM_REQUEST_SHOW_LOG), 1u);

    ASSERT_TRUE(harness.open({"SHOWLOG, \"A@1A.LOG\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getRequestedLogFile(), (harness.logFolder() / "A0.LOG").string());

    ASSERT_TRUE(harness.open({"PRINTLOG, \"B.LOG\"", "DISPLAY \"after\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.processor->getRequestedLogFile(), (harness.logFolder() / "B.LOG").string());
    bool sent = false;
    for (const auto &m : harness.sink->messages())
        sent = sent || (m.message == WM_REQUEST_PRINT_LOG && m.sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"after"}));
}

// Script texts never name a file outside the LOG folder.
TEST(ScriptLog, NamesThatWouldLeaveTheLogFolderAreRefused)
{
    const std::pair<const char *, const char *> cases[] = {
        {"LOGFILE \"../x\"", "(143) invalid log file name '../x_2014_03_05_09_07_02(1).LOG'"},
        {"LOGFILE \"a\", \"LOG/b\"", "(143) invalid log file name 'a_2014_03_05_09_07_02(1).LOG/b'"},
        {"SHOWLOG, \"..\"", "(143) invalid log file name '..'"},
        {"PRINTLOG, \"sub\\\\x.LOG\"", "(143) invalid log file name 'sub\\\\x.LOG'"},
        {"PRINTLOG, \"/etc/passwd\"", "(143) invalid log file name '/etc/passwd'"},
    };
    for (const auto &[line, error] : cases) {
        LogHarness harness;
        ASSERT_TRUE(harness.open({line, "LOG \"a\""})) << line;
        ASSERT_TRUE(harness.runToEnd()) << line;
        EXPECT_EQ(harness.runtimeErrors(), (std::vector<std::string>{std::string("0 ") + error})) << line;
        EXPECT_FALSE(std::filesystem::exists(harness.logFolder())) << line;
        EXPECT_EQ(harness.sink->count(WM_REQUEST_PRINT_LOG) + harness.sink->count(WM_REQUEST_SHOW_LOG), 0u);
    }
}

// Lines that cannot be written (a file where the LOG folder should be: nothing can be written below
// it, not even by root) wait, in order, and reach their file with the next line that can be
// written, or on the retry timer with none; the main window hears once. At the end what still
// cannot be written is counted.
TEST(ScriptLog, LinesThatCannotBeWrittenWaitForTheirFile)
{
    LogHarness harness;
    Processor &processor = *harness.processor;
    const auto block = [&] {
        std::filesystem::remove_all(harness.logFolder());
        std::ofstream(harness.logFolder()) << "not a folder";
    };
    const std::filesystem::path file = harness.logFolder() / "TSR_2014_03_05_09_07_02(1).LOG";
    // What the main window was told of the script log, in order.
    const auto states = [&] {
        std::vector<intptr_t> told;
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_LOG_WRITE_FAILED) {
                EXPECT_EQ(m.wParam, Logger::scriptLogFileKind);
                told.push_back(m.lParam);
            }
        return told;
    };
    const auto failures = [&] {
        const std::vector<intptr_t> told = states();
        return static_cast<std::size_t>(std::count(told.begin(), told.end(), Logger::writeFailed));
    };

    block();
    ASSERT_TRUE(harness.open({"LOG \"a\"", "LOG \"b\"", "DISPLAY \"went on\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_TRUE(harness.runtimeErrors().empty());
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"went on"}));
    EXPECT_EQ(failures(), 1u);
    EXPECT_EQ(processor.getLogWaitingCount(), 2u);
    EXPECT_NE(processor.getLogWriteErrorText(), "");

    // The next line, once the folder can be made, goes after the waiting ones.
    std::filesystem::remove(harness.logFolder());
    ASSERT_TRUE(harness.open({"LOG \"c\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(readFile(file), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(processor.getLogWaitingCount(), 0u);

    // With no further line the retry writes them.
    block();
    ASSERT_TRUE(harness.open({"LOG \"d\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(failures(), 2u) << "told again after it had worked";
    processor.setLogRetryInterval(10);
    std::filesystem::remove(harness.logFolder());
    EXPECT_TRUE(ScriptHarness::waitUntil([&] { return processor.getLogWaitingCount() == 0; }));
    EXPECT_EQ(readFile(file), "d\r\n");
    EXPECT_TRUE(ScriptHarness::waitUntil([&] { return states().size() == 4; }));
    EXPECT_EQ(states(), (std::vector<intptr_t>{Logger::writeFailed, Logger::writeWorks, Logger::writeFailed,
                                               Logger::writeWorks}))
        << "the window hears each failure once and that writing works again";

    // At the end, what cannot be written even then is counted.
    block();
    ASSERT_TRUE(harness.open({"LOG \"e\"", "LOG \"f\""}));
    ASSERT_TRUE(harness.runToEnd());
    const RotatingLogFile::Unwritten unwritten = processor.finishLog();
    EXPECT_EQ(unwritten.count(), 2);
    ASSERT_EQ(unwritten.files.size(), 1u);
    EXPECT_NE(unwritten.files[0].error, "");
    EXPECT_EQ(processor.getLogWaitingCount(), 0u);
    std::filesystem::remove(harness.logFolder());
}

TEST(ScriptLog, ReservedLogKeywordsDoNothing)
{
    LogHarness harness;
    ASSERT_TRUE(
        harness.open({"LOGOPEN anything", "LOGCLOSE", "LOGRENAME 1, 2", "LOGEVENT \"x\"", "DISPLAY \"ok\""}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.displayed(), (std::vector<std::string>{"ok"}));
    EXPECT_FALSE(std::filesystem::exists(harness.logFolder()));
}

} // namespace
