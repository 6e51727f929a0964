/*
 * Opens scripts through a ScriptHarness and checks what the processor keeps after openScript,
 * whether the open succeeds or fails: line counts and texts, notifications, recorded syntax
 * errors, the open reason and the script slots with their names. Each test builds its own harness,
 * writes files under its folder and opens a main script, which loads its sub-scripts into further
 * slots. Errors are compared as text: the line counted from 0, then the code and its message.
 */
#include "ScriptHarness.h"

#include "script/ScriptError.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(ProcessorLoad, LineEndsCutLinesAndATrailingBreakLeavesAnEmptyLine)
{
    // Each line end cuts the same three entries into three lines: the last entry is empty, so the
    // text ends with a break and the empty line after that break is the third line.
    const std::pair<const char *, int> cases[] = {{"\r\n", 3}, {"\n", 3}, {"\r", 3}};
    for (const auto &[end, count] : cases) {
        ScriptHarness harness(Parser::SerialScriptMode, false);
        const std::string path = harness.write("ends.scr", {"WAITMILLI 1", "WAITMILLI 2", ""}, end);
        ASSERT_TRUE(harness.processor->openScript(path));
        EXPECT_EQ(harness.processor->getLineCount(0), count);
        EXPECT_EQ(harness.processor->getLineText(0, 1), "WAITMILLI 2");
        EXPECT_FALSE(harness.processor->isExecutableLine(0, 2));
        // The viewer is told of the three lines: the notifications name the last line read so far.
        intptr_t announced = -1;
        // Only the last line-loaded notification is kept; its lParam of 2 is the third line
        // counted from 0.
        for (const auto &m : harness.sink->messages())
            if (m.message == WM_SCRIPT_LINE_LOADED)
                announced = m.lParam;
        EXPECT_EQ(announced, 2);
    }
}

TEST(ProcessorLoad, ALongLineStaysForTheViewerButFailsTheOpen)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    // 4 + 252 = 256 characters, one more than the 255 the error allows.
    const std::string longLine = "REM " + std::string(252, 'x');
    EXPECT_FALSE(harness.open({longLine}));
    EXPECT_EQ(harness.processor->getLineText(0, 0), longLine);
    EXPECT_EQ(harness.syntaxErrors(),
              std::vector<std::string>{"0 (215) statement too long (maximum 255 characters)"});
    EXPECT_TRUE(harness.sink->waitFor(WM_SCRIPT_SYNTAX_ERROR, 0));
}

TEST(ProcessorLoad, AMissingOrEmptyMainScriptLeavesNothing)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    // A main script that does not exist fails the open with no syntax error and leaves no slots,
    // so slot 0 reads back as UNKNOWN.
    EXPECT_FALSE(harness.processor->openScript((harness.scriptFolder / "none.scr").string()));
    EXPECT_EQ(harness.processor->getScriptCount(), 0);
    EXPECT_TRUE(harness.syntaxErrors().empty());
    EXPECT_EQ(harness.processor->getScriptName(0), "UNKNOWN");
    int line;
    std::string text;
    EXPECT_FALSE(harness.processor->getSyntaxError(0, line, text));
}

// A script is a few thousand lines at most: a FIFO, a device or a file far larger is refused at
// once, as a main script (the reason names it) and as a sub-script (its calling line fails).
TEST(ProcessorLoad, AFifoADeviceOrAHugeFileIsRefusedAtOnceNamingIt)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    specialfiles::Fifo fifo(harness.scriptFolder / "pipe.scr");
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(specialfiles::makeHugeFile(harness.scriptFolder / "huge.scr"));
    // Each reason names the file by its last component only; the huge file's reason gives its size
    // and the limit in bytes, 100 MiB and 10 MiB.
    const std::pair<std::string, std::string> cases[] = {
        {fifo.string(), "pipe.scr: is not a regular file"},
        {"/dev/zero", "zero: is not a regular file"},
        {(harness.scriptFolder / "huge.scr").string(),
         "huge.scr: is too large to be read (104857600 bytes, at most 10485760)"},
    };
    for (const auto &[path, reason] : cases) {
        EXPECT_FALSE(harness.processor->openScript(path)) << path;
        EXPECT_EQ(harness.processor->getOpenError(), reason);
        EXPECT_EQ(harness.processor->getScriptCount(), 0);
    }
    EXPECT_FALSE(harness.open({"REM main", "CALLSCRIPT \"pipe.scr\""}));
    EXPECT_EQ(harness.syntaxErrors(),
              (std::vector<std::string>{"1 (216) script empty or failed to open",
                                        "1 (201) sub-script not found or failed to load"}));
    EXPECT_TRUE(fifo.done()) << "a load waited on the FIFO";

    // A script that opens leaves no reason behind; a missing one gives none either.
    ASSERT_TRUE(harness.open({"REM fine"}));
    // The successful open clears the reason left by the refused huge file.
    EXPECT_EQ(harness.processor->getOpenError(), "");
    EXPECT_FALSE(harness.processor->openScript((harness.scriptFolder / "none.scr").string()));
    EXPECT_EQ(harness.processor->getOpenError(), "");
}

TEST(ProcessorLoad, SubScriptsAreFoundByNameIgnoringCaseInANameOrderedWalk)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    // Two files match common.scr ignoring case; the walk in name order meets a/deep before b, so
    // the copy under a is the one loaded.
    harness.write("b/Common.SCR", {"DISPLAY \"b\""});
    harness.write("a/deep/common.scr", {"DISPLAY \"a\""});
    harness.write("lib/helper.scr", {"DISPLAY \"helper\"", "CALLSCRIPT \"common.scr\""});
    // HELPER.scr and \lib\helper.scr are the same file, and helper already loads common.scr, so
    // repeated names reuse slots: main, helper and common make three.
    ASSERT_TRUE(harness.open(
        {"CALLSCRIPT \"HELPER.scr\"", "CALLSCRIPT \"\\lib\\helper.scr\"", "CALLSCRIPT \"COMMON.SCR\""}));
    EXPECT_EQ(harness.processor->getScriptCount(), 3);
    EXPECT_EQ(harness.processor->getScriptName(1), "helper.scr");
    EXPECT_EQ(harness.processor->getScriptName(2), "common.scr");
    EXPECT_EQ(harness.processor->getLineText(2, 0), "DISPLAY \"a\"");
}

TEST(ProcessorLoad, AFailedSubScriptLeavesItsEntriesAtTheRightLines)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    harness.write("sub.scr", {"REM fine", "WAITSECS", "CALLSCRIPT \"gone.scr\""});
    EXPECT_FALSE(harness.open({"REM main", "CALLSCRIPT \"sub.scr\""}));
    EXPECT_EQ(harness.syntaxErrors(), (std::vector<std::string>{
                                          "2 (216) script empty or failed to open",
                                          "2 (201) sub-script not found or failed to load",
                                          "1 (214) unexpected end of line",
                                          "1 (201) sub-script not found or failed to load",
                                      }));
    std::vector<intptr_t> slots;
    for (const auto &m : harness.sink->messages())
        if (m.message == WM_SCRIPT_SYNTAX_ERROR)
            slots.push_back(m.lParam);
    // The lParam of each syntax-error notification is the slot of the failing line: 1 for the
    // three sub-script errors, 0 for the main script's.
    EXPECT_EQ(slots, (std::vector<intptr_t>{1, 1, 1, 0}));
}

TEST(ProcessorLoad, SubScriptPathsStayInsideTheScriptFolder)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    {
        std::ofstream outside(harness.folder.path() / "Data" / "outside.scr");
        outside << "DISPLAY \"escaped\"";
    }
    fs::create_directories(harness.folder.path() / "Data" / "ScriptX");
    {
        std::ofstream sibling(harness.folder.path() / "Data" / "ScriptX" / "outside.scr");
        sibling << "DISPLAY \"escaped\"";
    }
    // A folder link back to its parent would make a walk that follows links go round for ever.
    fs::create_directories(harness.scriptFolder / "loop");
    fs::create_directory_symlink(harness.scriptFolder, harness.scriptFolder / "loop" / "again");
    // Refused in turn: a parent step at the front, parent steps through the loop link, a drive
    // path, a bare name found only outside, and a name with a folder part; each open fails and
    // only the main slot is left.
    const char *refused[] = {"\"\\..\\outside.scr\"", "\"\\loop\\..\\..\\outside.scr\"",
                             "\"C:\\outside.scr\"", "\"outside.scr\"", "\"X\\outside.scr\""};
    for (const char *name : refused) {
        EXPECT_FALSE(harness.open({std::string("CALLSCRIPT ") + name})) << name;
        EXPECT_EQ(harness.processor->getScriptCount(), 1) << name;
    }
}

TEST(ProcessorLoad, SixtyScriptsAtMost)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    std::vector<std::string> main;
    for (int i = 1; i <= 60; ++i) {
        const std::string name = std::string("s").append(std::to_string(i)).append(".scr");
        harness.write(name, {"REM " + name});
        main.push_back("CALLSCRIPT \"" + name + "\"");
    }
    // A second call to s1.scr adds no error: an already loaded script takes no new slot.
    main.push_back("CALLSCRIPT \"s1.scr\"");
    EXPECT_FALSE(harness.open(main));
    EXPECT_EQ(harness.processor->getScriptCount(), 60);
    EXPECT_EQ(harness.syntaxErrors(),
              std::vector<std::string>{"59 (202) maximum number of scripts exceeded"});
}

TEST(ProcessorLoad, DutIsNotSetInAnIpScript)
{
    ScriptHarness harness(Parser::IpScriptMode, false);
    ASSERT_TRUE(harness.open({"TESTER IP", "WAITMILLI 1"}));
    harness.processor->setDut(9);
    EXPECT_EQ(harness.processor->getVariable(26), 0);
}

TEST(ProcessorLoad, TesterIpOnTheFirstLineOfASerialScript)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    EXPECT_FALSE(harness.open({"TESTER IP", "WAITMILLI 1"}));
    EXPECT_EQ(harness.syntaxErrors(),
              std::vector<std::string>{"0 (218) keyword TESTER IP not allowed in serial Script mode"});
}

} // namespace
