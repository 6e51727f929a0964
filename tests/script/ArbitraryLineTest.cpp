/*
 * Fuzzes the script parser with 3000 random lines built from language pieces and raw bytes,
 * passing each one to prepass, checkSyntax and parseAndExecute in turn. Whenever a pass fails, its
 * error text must begin with "(", and a failed syntax check must leave no statement behind. It
 * then checks that very deep nesting still parses.
 */
#include "ScriptHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Lines made of pieces of the language in random order, and raw bytes: every pass reports or
// accepts them, and none crashes, hangs or leaves a statement behind after a failure.
TEST(ArbitraryLine, EveryPassReportsOrAcceptsIt)
{
    ScriptHarness harness(Parser::TerminalMode, false);
    // The pieces mix whole keywords and operators with boundary numbers, quoted strings, a lone
    // quote and control bytes, so that random joins produce both valid and broken lines.
    const char *pieces[] = {"@A",
                            ":=",
                            "(",
                            ")",
                            "[",
                            "]",
                            ",",
                            "?",
                            "-",
                            "~",
                            "!",
                            "/",
                            "%",
                            "0",
                            "7FFFFFFFh",
                            "80000000h",
                            "-1",
                            "\"@99999cA#\"",
                            "\"&TIME@@#4\"",
                            "IF",
                            "THEN",
                            "GOTO",
                            "lbl",
                            "LABEL",
                            "CALLSCRIPT",
                            "\"x.scr\"",
                            "WAITMINS",
                            "DISPLAY",
                            "STATREQ",
                            "SET",
                            "PACKET",
                            "DUT",
                            "ELAPSED",
                            "TESTER",
                            "IP",
                            "ON",
                            "OFF",
                            "AUTORUN",
                            ";",
                            "REM",
                            " ",
                            "<<",
                            "&&",
                            "CALL",
                            "RETURN",
                            "NOSTEP",
                            "FASTSEQ",
                            "EXIT",
                            "CLS",
                            "\"",
                            "@",
                            ":",
                            "\x01",
                            "\xff"};
    // The fixed seed makes every run build the same 3000 lines, so a line printed by a failed
    // expectation can be replayed.
    std::mt19937 random(2026);
    Parser parser;
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        // Each line has 0 to 11 pieces; a count of 0 gives an empty line, which must also be
        // accepted or reported.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            // About one piece in nine is a single byte from 0 to 255, which reaches bytes the
            // piece list lacks, including an embedded zero.
            if (random() % 9 == 0)
                line += static_cast<char>(random() % 256);
            else
                line += pieces[random() % std::size(pieces)];
            // A space follows two pieces in three, so the rest run together, as in "IFTHEN".
            line += random() % 3 ? " " : "";
        }
        try {
            parser.prepass(line, *harness.processor);
        } catch (const SyntaxException &e) {
            EXPECT_EQ(e.getText()[0], '(') << line;
        }
        if (!parser.checkSyntax(line, *harness.processor)) {
            EXPECT_EQ(parser.getStatement(), nullptr) << line;
        }
        if (!parser.parseAndExecute(line, *harness.processor)) {
            const std::string text = parser.lastFailureWasSyntax() ? parser.getSyntaxException().getText()
                                                                   : parser.getRuntimeException().getText();
            EXPECT_EQ(text.substr(0, 1), "(") << line;
        }
    }
    // Deep nesting stays within the line's length.
    const std::string deep = "@A := " + std::string(240, '(') + "1" + std::string(240, ')');
    // "@A := " plus 240 opening and 240 closing parentheses around "1" makes a 487-character line,
    // which must still parse and run.
    EXPECT_TRUE(parser.parseAndExecute(deep, *harness.processor));
    // The same depth is reached with 240 unary minus signs in front of the operand.
    EXPECT_TRUE(parser.parseAndExecute("@A := " + std::string(240, '-') + "1", *harness.processor));
}

} // namespace
