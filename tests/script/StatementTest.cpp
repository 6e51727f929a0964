/*
 * Parses single script lines against a harness opened in serial script mode and compares each
 * parsed statement's describe() text with the expected string. The harness's processor is used
 * both for the syntax check and for evaluating operands.
 */
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace {

// The one-line descriptions the script viewer shows, parsed from a line and evaluated against the
// interpreter's variables (@A = 2).
TEST(Statement, DescribesItselfWithItsOperands)
{
    ScriptHarness harness(Parser::SerialScriptMode, false);
    ASSERT_TRUE(harness.open({"LABEL here"}));
    // Variable 0 is @A. Setting it to 2 is what makes @A read as 2 in the expected IF and NOSTEP
    // texts and makes WAITSECS @A describe as 2000.
    harness.processor->assignVariable(0, 2);
    // An empty expected text means the statement describes itself with nothing, as FASTSEQ and CLS
    // do here. An error while evaluating an operand shows as a Runtime exception text, not as a
    // failed parse.
    const std::pair<const char *, const char *> cases[] = {
        {"WAITSECS @A", "WaitStatement 2000"},
        {"WAITMINS 1441", "Runtime exception: (103) cannot wait more than 24 hours"},
        {"WAITMILLI 1 / 0", "Runtime exception: (125) division by zero"},
        {"@B := @A * 8", "AssignmentStatement @B := 0 = 0h"},
        {"DISPLAY \"x @A\"", "DisplayStatement \"x @A\""},
        {"GOTO here", "GotoStatement here"},
        {"JUMP here", "GotoStatement here"},
        {"IF @A THEN here", "IF 2 THEN here"},
        {"CALL there", "CALL there"},
        {"RETURN", "RETURN"},
        {"CALLSCRIPT \"a.scr\"", "CallScriptStatement  \"a.scr\""},
        {"NOSTEP @A", "NoStepStatement TRUE"},
        {"NOSTEP 0", "NoStepStatement FALSE"},
        {"FASTSEQ 1", ""},
        {"AUTOSTEP", "AutoStepStatement"},
        {"CLS", ""},
        {"EXIT", "ExitTermStatement"},
        {"STATREQ @A ?", "SendStatement [02 22 00 00 20] AWAIT REPLY: YES"},
        {"SET 1, 2, 3, 4", "SendStatement [01 20 02 03 04] AWAIT REPLY: NO"},
        {"LUMINANCE 1, 80h", "SendStatement [FF 2A 01 80 54] AWAIT REPLY: NO"},
    };
    // One parser is reused for every case, and getStatement() is read after each checkSyntax, so
    // it must describe the line just checked.
    Parser parser;
    for (const auto &[line, text] : cases) {
        ASSERT_TRUE(parser.checkSyntax(line, *harness.processor)) << line;
        ASSERT_NE(parser.getStatement(), nullptr) << line;
        EXPECT_EQ(parser.getStatement()->describe(*harness.processor), text) << line;
    }
}

} // namespace
