/*
 * Checks the parser's load-time errors across script modes, which lines count as executable,
 * terminal-mode commands, and how an error quotes an over-long token. Each case opens lines in a
 * ScriptHarness built without starting the driver and compares the full syntax-error list. A line
 * can report several errors, each formatted "<line index> (<code>) text".
 */
#include "ScriptHarness.h"

#include "script/ScriptError.h"
#include "script/ScriptViewRules.h"

#include <gtest/gtest.h>

namespace {

struct LoadCase {
    int mode;
    std::vector<std::string> lines;
    std::vector<std::string> errors; // "line text"
};

// Each script is opened in the mode given; the entries of the syntax-error list are compared.
TEST(Parser, LoadsOrReportsEachLineAtItsIndex)
{
    // A line is treated as a comment only when ';' starts it. "@A := 1 ; comment" is an error,
    // while the test expects "LOGOPEN" followed by stray characters to load cleanly. A forward
    // GOTO is resolved once all lines are read.
    const LoadCase cases[] = {
        {8, {"", "   ", "; SET ON ;;", "REM @@@ : ", "LABEL loop", "GOTO loop"}, {}},
        {8, {"LABEL loop", "LABEL loop"}, {"1 (203) duplicate label"}},
        {8, {"LABEL 5"}, {"0 (205) expected '<label>' found '5'"}},
        {8, {"TESTER SERIAL"}, {"0 (205) expected 'IP' found 'SERIAL'"}},
        {8, {"ABORT"}, {"0 (217) command not valid for current mode"}},
        {8, {"AUTORUN ON"}, {"0 (217) command not valid for current mode"}},
        {8, {"EXECPROG"}, {"0 (217) command not valid for current mode"}},
        {8, {"GOTO later", "LABEL later"}, {}},
        {8, {"GOTO nowhere"}, {"0 (211) label not found"}},
        {8, {"IF 1 THEN nowhere"}, {"0 (211) label not found"}},
        {8, {"IF 1 nowhere"}, {"0 (205) expected 'THEN' found 'nowhere'"}},
        {8, {"@A := 1 ; comment"}, {"0 (205) expected 'end of line' found ';'"}},
        {8, {"5"}, {"0 (206) unexpected token"}},
        {8, {"ON"}, {"0 (206) unexpected token"}},
        {8, {"TCP 1"}, {"0 (206) unexpected token"}},
        {8, {"LOGOPEN \"x\" ) ] :"}, {}},
        {8, {"DISPLAY \"open"}, {"0 (204) illegal token"}},
        {8, {"DISPLAY 5"}, {"0 (205) expected '<string>' found '5'"}},
        {8, {"WAITSECS"}, {"0 (214) unexpected end of line"}},
        {8, {"SET 12, 1, 2 ?"}, {}},
        {8, {"ACK 12, 1, 2 ?"}, {"0 (205) expected 'end of line' found '?'"}},
        {8, {"STATREQ 12 ?", "STATREQ 12, 1"}, {"1 (205) expected ',' found 'end of line'"}},
        {8,
         {"CALLSCRIPT \"x.scr\" extra"},
         {"0 (216) script empty or failed to open", "0 (201) sub-script not found or failed to load",
          "0 (205) expected 'end of line' found 'extra'"}},
        {8, {"TESTER IP"}, {"0 (218) keyword TESTER IP not allowed in serial Script mode"}},
        {8,
         {"REM", "TESTER IP", "MMI 1, 2, 3"},
         {"2 (219) keyword not allowed in ip script mode",
          "1 (218) keyword TESTER IP not allowed in serial Script mode"}},
        {9,
         {"MMI 10, 1, 2"},
         {"0 (219) keyword not allowed in ip script mode",
          "0 (220) keyword TESTER IP missing for IP Script mode"}},
        {9, {"TESTER IP", "@A := DUT"}, {"1 (219) keyword not allowed in ip script mode"}},
        {8,
         {"AUTORUN"},
         {"0 (217) command not valid for current mode",
          "0 (208) expected 'ON' or 'OFF' found 'end of line'"}},
    };
    for (const auto &c : cases) {
        ScriptHarness harness(c.mode, false);
        const bool opened = harness.open(c.lines);
        // A script opens exactly when its error list is empty.
        EXPECT_EQ(opened, c.errors.empty()) << c.lines[0];
        EXPECT_EQ(harness.syntaxErrors(), c.errors) << c.lines[0];
    }
}

TEST(Parser, ExecutableLinesAreThoseWithAStatement)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    ASSERT_TRUE(harness.open({"; note", "LABEL top", "@A := 1", "", "REM x"}));
    // Comments, labels, blank lines and REM lines carry no statement, so only "@A := 1" is
    // executable.
    const bool expected[] = {false, false, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(harness.processor->isExecutableLine(0, i), expected[i]) << i;
}

TEST(Parser, TerminalActsOnAbortAutorunAndExecuteAtLoad)
{
    ScriptHarness harness(Parser::TerminalMode, false);
    EXPECT_TRUE(harness.processor->executeTerminalLine("AUTORUN OFF"));
    EXPECT_FALSE(harness.processor->getAutoRunFlag());
    EXPECT_TRUE(harness.processor->executeTerminalLine("@A := 1"));
    EXPECT_TRUE(harness.processor->executeTerminalLine("EXECPROG"));
    EXPECT_TRUE(harness.processor->getExecuteProgramFlag());
    // Each terminal line is appended to script 0, so three lines have been taken and the failing
    // GOTO is reported at index 3.
    EXPECT_EQ(harness.processor->getLineCount(0), 3);
    EXPECT_FALSE(harness.processor->executeTerminalLine("GOTO x"));
    EXPECT_EQ(harness.syntaxErrors(), std::vector<std::string>{"3 (211) label not found"});
    EXPECT_TRUE(harness.processor->executeTerminalLine("ABORT"));
    EXPECT_TRUE(harness.processor->isHaltRequested());
}

// A token longer than a window shows of a line (only an over-long line holds one) is quoted in an
// error as far as a window shows it and cut as the window cuts it, at each place that quotes a
// token: the error shows exactly as it would with the whole token, which is not copied for it.
TEST(Parser, AnErrorQuotesALongTokenAsFarAsAWindowShowsIt)
{
    using Message = std::string (*)(const std::string &found);
    const struct {
        const char *keyword;
        std::vector<std::string> before; // the errors of the line ahead of the one quoting the token
        Message message;
    } cases[] = {
        {"CLS",
         {},
         [](const std::string &found) {
             return formatScriptError(ScriptError::ExpectedFound, "end of line", found.c_str());
         }},
        {"TESTER",
         {},
         [](const std::string &found) {
             return formatScriptError(ScriptError::ExpectedFound, "IP", found.c_str());
         }},
        {"AUTORUN",
         {ScriptError::CommandNotValidForCurrentMode},
         [](const std::string &found) {
             return formatScriptError(ScriptError::ExpectedONOrOFFFound, found.c_str());
         }},
    };
    // Lengths at the limit, one past it, and far beyond it. Only the longer two are cut to the
    // shown length with "..." appended.
    const std::size_t shown = scriptview::longestShownText;
    for (const std::size_t length : {shown, shown + 1, std::size_t{100'000}}) {
        const std::string token(length, 'x');
        const std::string quoted = length > shown ? token.substr(0, shown) + "..." : token;
        for (const auto &c : cases) {
            ScriptHarness harness(Parser::SerialScriptMode, false);
            EXPECT_FALSE(harness.open({std::string(c.keyword) + " " + token}));
            // Every long line first reports StatementTooLong, then any errors the keyword raises
            // before quoting, then the quoting error.
            std::vector<std::string> expected{std::string("0 ") + ScriptError::StatementTooLong};
            for (const std::string &error : c.before)
                expected.push_back("0 " + error);
            expected.push_back("0 " + c.message(quoted));
            EXPECT_EQ(harness.syntaxErrors(), expected) << c.keyword << " " << length;
            // The cut quote must display exactly as the full token would once the window cuts it.
            EXPECT_EQ(scriptview::shownText(c.message(quoted)), scriptview::shownText(c.message(token)))
                << c.keyword << " " << length;
        }
    }
}

} // namespace
