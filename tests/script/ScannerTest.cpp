/*
 * Tests the script scanner on single lines: how text splits into tokens and codes, how numbers in
 * each radix are read and truncated, that every keyword maps to its code, and the display names of
 * codes. A small helper gathers a line's tokens up to, but not including, end of line.
 */
#include "script/Scanner.h"
#include "script/Keywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<Token> scan(const std::string &line)
{
    Scanner scanner;
    scanner.setLine(line);
    std::vector<Token> tokens;
    // End of line is the stop marker and is never added, so an empty or blank line gives no
    // tokens.
    for (Token t = scanner.nextToken(); !t.is(TokenCode::EndOfLine); t = scanner.nextToken())
        tokens.push_back(t);
    return tokens;
}

struct TokenCase {
    const char *line;
    std::vector<std::pair<int, std::string>> tokens;
};

TEST(Scanner, CutsLinesIntoTokens)
{
    // Digits followed straight by a capital letter form one illegal token, while 2b splits into a
    // number and a lowercase label. A variable is @ plus one capital, so @AB gives @A and the
    // mnemonic B. A bad sequence inside a string makes the text up to it illegal, and scanning
    // resumes after it, leaving the closing quote illegal on its own. A ; or REM comes back as a
    // token, and the rest of the line is still scanned.
    const TokenCase cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"@A:=5", {{TokenCode::Variable, "@A"}, {TokenCode::Assign, ":="}, {TokenCode::Number, "5"}}},
        {"2b", {{TokenCode::Number, "2"}, {TokenCode::Label, "b"}}},
        {"1A", {{TokenCode::Illegal, "1A"}}},
        {"101B", {{TokenCode::Illegal, "101B"}}},
        {"FF ADD MS3",
         {{TokenCode::Mnemonic, "FF"}, {TokenCode::Mnemonic, "ADD"}, {TokenCode::Mnemonic, "MS3"}}},
        {"ISWIN9X", {{86, "ISWIN9X"}}},
        {":", {{TokenCode::Illegal, ":"}}},
        {"<< <= < >> >= > != ! && & || |",
         {{TokenCode::ShiftLeft, "<<"},
          {TokenCode::LessEqual, "<="},
          {TokenCode::Less, "<"},
          {TokenCode::ShiftRight, ">>"},
          {TokenCode::GreaterEqual, ">="},
          {TokenCode::Greater, ">"},
          {TokenCode::NotEqual, "!="},
          {TokenCode::Not, "!"},
          {TokenCode::LogicalAnd, "&&"},
          {TokenCode::BitAnd, "&"},
          {TokenCode::LogicalOr, "||"},
          {TokenCode::BitOr, "|"}}},
        {"@a", {{TokenCode::Illegal, "@"}, {TokenCode::Label, "a"}}},
        {"@1", {{TokenCode::Illegal, "@"}, {TokenCode::Number, "1"}}},
        {"@", {{TokenCode::Illegal, "@"}}},
        {"@AB", {{TokenCode::Variable, "@A"}, {TokenCode::Mnemonic, "B"}}},
        {"\"a#41@@@A@3dA@cA\"", {{TokenCode::String, "\"a#41@@@A@3dA@cA\""}}},
        {"\"#4\"", {{TokenCode::Illegal, "\"#4"}, {TokenCode::Illegal, "\""}}},
        {"\"#4a\"", {{TokenCode::Illegal, "\"#4"}, {TokenCode::Label, "a"}, {TokenCode::Illegal, "\""}}},
        {"\"@3cA\"",
         {{TokenCode::Illegal, "\"@3"},
          {TokenCode::Label, "c"},
          {TokenCode::Mnemonic, "A"},
          {TokenCode::Illegal, "\""}}},
        {"\"open", {{TokenCode::Illegal, "\"open"}}},
        {"\x80", {{TokenCode::Illegal, "\x80"}}},
        {"\"a\x80\"",
         {{TokenCode::Illegal, "\"a"}, {TokenCode::Illegal, "\x80"}, {TokenCode::Illegal, "\""}}},
        {"; SET 1", {{TokenCode::REM, ";"}, {139, "SET"}, {TokenCode::Number, "1"}}},
        {"REM anything", {{TokenCode::REM, "REM"}, {TokenCode::Label, "anything"}}},
        {"GOTO loop_1 ? , ~ + - = * / % ^ ( ) [ ]",
         {{67, "GOTO"},
          {TokenCode::Label, "loop_1"},
          {TokenCode::Question, "?"},
          {TokenCode::Comma, ","},
          {TokenCode::Tilde, "~"},
          {TokenCode::Plus, "+"},
          {TokenCode::Minus, "-"},
          {TokenCode::Equal, "="},
          {TokenCode::Multiply, "*"},
          {TokenCode::Divide, "/"},
          {TokenCode::Modulo, "%"},
          {TokenCode::BitXor, "^"},
          {TokenCode::OpenBracket, "("},
          {TokenCode::CloseBracket, ")"},
          {TokenCode::OpenSquare, "["},
          {TokenCode::CloseSquare, "]"}}},
    };
    for (const auto &c : cases) {
        const std::vector<Token> tokens = scan(c.line);
        // Counts are compared first, so a length mismatch stops the case before indexing past
        // either list.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.line;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].getType(), c.tokens[i].first) << c.line << " token " << i;
            EXPECT_EQ(tokens[i].getText(), c.tokens[i].second) << c.line << " token " << i;
        }
    }
}

TEST(Scanner, EndOfLineRepeatsAndNamesItself)
{
    Scanner scanner;
    scanner.setLine("  ");
    // Calls past the end keep returning end of line, so a reader may ask again without checking
    // first.
    for (int i = 0; i < 3; ++i) {
        const Token t = scanner.nextToken();
        EXPECT_TRUE(t.is(TokenCode::EndOfLine));
        EXPECT_EQ(t.getText(), "end of line");
    }
    EXPECT_EQ(Token::getTypeName(TokenCode::EndOfLine), "end of line");
}

// The scanner reads the line in place, as the interpreter stores it: in one buffer with the lines
// after it, so that the line ends where its view ends, not at the buffer's end.
TEST(Scanner, ALineEndsWhereItsViewEnds)
{
    const std::string buffer = "CLS abcREM lbl";
    const std::pair<std::size_t, std::vector<std::pair<int, std::string>>> cases[] = {
        {0, {}},
        {3, {{TokenCode::CLS, "CLS"}}},
        {5, {{TokenCode::CLS, "CLS"}, {TokenCode::Label, "a"}}},
        {7, {{TokenCode::CLS, "CLS"}, {TokenCode::Label, "abc"}}},
    };
    for (const auto &[length, expected] : cases) {
        Scanner scanner;
        // The buffer continues past each view. At length 7, REM directly follows abc, so reading
        // beyond the view would change the last token; at length 5 the label must be a, not abc.
        scanner.setLine(std::string_view(buffer).substr(0, length));
        std::vector<std::pair<int, std::string>> tokens;
        for (Token t = scanner.nextToken(); !t.is(TokenCode::EndOfLine); t = scanner.nextToken())
            tokens.emplace_back(t.getType(), t.getText());
        EXPECT_EQ(tokens, expected) << length;
    }
}

TEST(Scanner, NumbersInEveryRadixKeepTheirLow32Bits)
{
    // A suffix b, o, d or h picks the radix, and a plain run is decimal; Ah shows that a hex
    // number may begin with a letter. Values keep their low 32 bits, so 2^32 reads as 0, 2^32 - 1
    // as -1 and 2^31 as INT32_MIN.
    const std::pair<const char *, int32_t> cases[] = {
        {"101b", 5},
        {"17o", 15},
        {"19d", 19},
        {"FFh", 255},
        {"0FFh", 255},
        {"Ah", 10},
        {"10h", 16},
        {"4294967296", 0},
        {"4294967295", -1},
        {"FFFFFFFFh", -1},
        {"2147483648", INT32_MIN},
        {"0", 0},
    };
    for (const auto &[text, value] : cases) {
        const std::vector<Token> tokens = scan(text);
        ASSERT_EQ(tokens.size(), 1u) << text;
        EXPECT_TRUE(tokens[0].is(TokenCode::Number)) << text;
        EXPECT_EQ(tokens[0].getValue(), value) << text;
    }
}

TEST(Scanner, EveryKeywordScansToItsCodeAndTheFirstNamesTheCode)
{
    // The 169 table entries share 152 codes, so 17 entries are synonyms of an earlier one; the
    // lowest code must be FirstKeyword and the highest LastKeyword.
    EXPECT_EQ(scriptKeywordCount, 169);
    std::set<int> codes;
    std::set<int> named;
    for (int i = 0; i < scriptKeywordCount; ++i) {
        const std::string text(scriptKeywords[i].text);
        const std::vector<Token> tokens = scan(text);
        ASSERT_EQ(tokens.size(), 1u) << text;
        EXPECT_EQ(tokens[0].getType(), scriptKeywords[i].code) << text;
        codes.insert(scriptKeywords[i].code);
        // Only the first entry with a code gives that code its name; later synonyms must not
        // replace it.
        if (named.insert(scriptKeywords[i].code).second) {
            EXPECT_EQ(Token::getTypeName(scriptKeywords[i].code), text);
        }
    }
    EXPECT_EQ(codes.size(), 152u);
    EXPECT_EQ(*codes.begin(), TokenCode::FirstKeyword);
    EXPECT_EQ(*codes.rbegin(), TokenCode::LastKeyword);
    // Synonyms and the two pairs whose order is easy to get wrong.
    const std::pair<const char *, int> fixed[] = {
        {"DEFINECOUNTER", 40},
        {"DEFINEVAR", 40},
        {"EXECPROG", 56},
        {"JUMP", 67},
        {"GETBUILD", 64},
        {"SETCIETYPE", 145},
        {"ISINTELLIGENTINDICATOR", 80},
        {"ISEMS", 81},
        {"PKTCRC", 127},
        {"PARITY", 128},
    };
    for (const auto &[text, code] : fixed)
        EXPECT_EQ(scan(text)[0].getType(), code) << text;
    EXPECT_EQ(Token::getTypeName(63), "GETVARIABLE");
}

TEST(Scanner, VariableIndexAndDisplayNames)
{
    // The variable index is the letter's place from A, so A is 0 and Z is 25.
    EXPECT_EQ(scan("@A")[0].getVariableIndex(), 0);
    EXPECT_EQ(scan("@Z")[0].getVariableIndex(), 25);
    EXPECT_EQ(Token().getType(), TokenCode::Illegal);
    EXPECT_EQ(Token::getTypeName(TokenCode::String), "<string>");
    EXPECT_EQ(Token::getTypeName(TokenCode::Comma), ",");
    // A code with no name, such as 9999, is called illegal token, just as a default Token has type
    // Illegal.
    EXPECT_EQ(Token::getTypeName(9999), "illegal token");
}

} // namespace
