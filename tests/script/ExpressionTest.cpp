/*
 * Evaluates expressions by parsing and running "@Z := expression" with a separate Parser against
 * the harness's processor. It then reads @Z back as variable 25, or returns the error text if the
 * line failed. The tables pin operator precedence, 32-bit wraparound, division errors and a few
 * keywords.
 */
#include "ScriptHarness.h"

#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Evaluates an expression through an assignment to @Z, as a script line would.
class Expression : public ::testing::Test {
protected:
    Expression() : harness(Parser::SerialScriptMode, false) {}

    // The value, or the error text.
    std::string evaluate(const std::string &expression)
    {
        Parser &parser = parserOf();
        // On failure, lastFailureWasSyntax decides whether the syntax or the runtime exception
        // holds the text.
        if (!parser.parseAndExecute("@Z := " + expression, *harness.processor))
            return parser.lastFailureWasSyntax() ? parser.getSyntaxException().getText()
                                                 : parser.getRuntimeException().getText();
        return std::to_string(harness.processor->getVariable(25));
    }
    Parser &parserOf() { return parser; }

    ScriptHarness harness;
    Parser parser;
};

TEST_F(Expression, PrecedenceAndArithmeticFollowTheTable)
{
    // Worked precedence: "1 << 2 + 1" is 8, so + binds tighter than <<. "6 & 3 = 2" is 6 & 0, so =
    // binds tighter than &. "5 | 2 ^ 7" is 5 | 5, so ^ binds tighter than |. Division truncates
    // toward zero, "1 << 33" acts as a shift by 1, and sums wrap at 32 bits. "0 && (1 / 0)" still
    // divides, so && evaluates both sides.
    const std::pair<const char *, const char *> cases[] = {
        {"1 + 2 * 3", "7"},
        {"7 - 2 - 1", "4"},
        {"2 * 3 % 4", "2"},
        {"1 << 2 + 1", "8"},
        {"1 = 1 & 0", "0"},
        {"6 & 3 = 2", "0"},
        {"-7 / 2", "-3"},
        {"-7 % 2", "-1"},
        {"1 << 33", "2"},
        {"-8 >> 1", "-4"},
        {"2147483647 + 1", "-2147483648"},
        {"- -5", "5"},
        {"!5", "0"},
        {"!0", "1"},
        {"~0", "-1"},
        {"+4", "4"},
        {"3 > 2 > 1", "0"},
        {"1 || 0 && 0", "1"},
        {"5 | 2 ^ 7", "5"},
        {"(1 + 2) * 3", "9"},
        {"2 <= 2", "1"},
        {"2 != 2", "0"},
        {"65536 * 65536", "0"},
        {"-2147483648 / -1", "-2147483648"},
        {"-2147483648 % -1", "0"},
        {"5 / 0", ScriptError::DivisionByZero},
        {"5 % 0", ScriptError::DivisionByZero},
        {"0 && (1 / 0)", ScriptError::DivisionByZero},
        {"1 +", ScriptError::UnexpectedEndOfLine},
        {"1 + ON", ScriptError::UnexpectedToken},
        {"(1", "(205) expected ')' found 'end of line'"},
        {"1 ; note", "(205) expected 'end of line' found ';'"},
        {"1 :", ScriptError::IllegalToken},
        {"ISWINNT", "1"},
        {"ISWIN9X", "0"},
        {"GETVERSION", "3064"},
    };
    for (const auto &[expression, expected] : cases)
        EXPECT_EQ(evaluate(expression), expected) << expression;
}

TEST_F(Expression, VariablesAndDut)
{
    // DUT reads as variable 26 while staying read-only. Index 27 is out of range, and an IP script
    // may not use the DUT keyword at all.
    harness.processor->setDut(12);
    harness.processor->assignVariable(0, 30);
    EXPECT_EQ(evaluate("@A + DUT"), "42");
    EXPECT_EQ(harness.processor->getVariable(26), 12);
    EXPECT_THROW(harness.processor->getVariable(27), RuntimeException);
    EXPECT_THROW(harness.processor->assignVariable(26, 1), RuntimeException);
    parser.setIpScript(true);
    EXPECT_EQ(evaluate("DUT"), ScriptError::KeywordNotAllowedInIpScript);
}

} // namespace
