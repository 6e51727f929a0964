/*
 * Checks the multi-message codec from both sides. MultiMessageEncoder turns pages into message
 * data, where each line ends in an ETX byte (0x03). MultiMessageDecoder reads lines back either
 * from operator text split at LF with #hh escapes, or from message data split at ETX. Table cases
 * run under SCOPED_TRACE, so a failure names its row. The last test chains split, encode and
 * decode, which pins how the two text forms differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comms/codec/MultiMessageDecoder.h"
#include "comms/codec/MultiMessageEncoder.h"

namespace {

using Lines = std::vector<std::string>;

// Builds a fresh encoder on each call, so pages from one table row never leak into the next.
std::string encoded(int lineCount, const Lines &pages)
{
    MultiMessageEncoder encoder(lineCount);
    for (const std::string &page : pages)
        encoder.addPage(page);
    return encoder.encode();
}

// Reads lines from index 0 until getLine fails, then compares the number read with getCount. A gap
// in the stored lines would therefore show as a count mismatch.
Lines linesOf(const MultiMessageDecoder &decoder)
{
    Lines lines;
    std::string line;
    for (int i = 0; decoder.getLine(i, line); ++i)
        lines.push_back(line);
    EXPECT_EQ(static_cast<int>(lines.size()), decoder.getCount());
    return lines;
}

struct LayoutCase {
    const char *what;
    int lineCount;
    Lines pages;
    std::string data;
};

TEST(MultiMessageEncoderTest, LayoutOfLinesAndPadding)
{
    // A line is encoded as its text then ETX, and an empty or never-added line as NUL then ETX.
    // One blank goes before the final ETX when the total would be odd. Worked example for the
    // first row: AB+ETX (3) + NUL+ETX (2) + C+ETX (2) makes 7 bytes, so the pad brings it to 8.
    // For one line "AB", AB+ETX is 3, giving "AB \x03". A pad also goes before a NUL line's ETX,
    // as in the row of blanks.
    const LayoutCase cases[] = {
        {"pad blank before the last ETX",
         3,
         {"AB", "", "C"},
         std::string("AB\x03\x00\x03"
                     "C \x03",
                     8)},
        {"odd length needs no blank",
         2,
         {"ABC", "D"},
         "ABC\x03"
         "D\x03"},
        {"no line added", 3, {}, std::string("\x00\x03\x00\x03\x00\x03", 6)},
        {"only empty lines", 3, {"", "", ""}, std::string("\x00\x03\x00\x03\x00\x03", 6)},
        {"lines never added are empty", 2, {"X"}, std::string("X\x03\x00\x03", 4)},
        {"a line of blanks is text", 2, {"  "}, std::string("  \x03\x00 \x03", 6)},
        {"empty last line after an odd start", 2, {"A", ""}, std::string("A\x03\x00\x03", 4)},
        {"one line, even", 1, {"AB"}, "AB \x03"},
        {"no lines", 0, {"A"}, ""},
        {"negative line count", -4, {"A"}, ""},
        {"pages beyond the line count are ignored", 1, {"A", "B"}, "A\x03"},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = encoded(c.lineCount, c.pages);
        EXPECT_EQ(data, c.data);
        // The serial form carries the data two bytes to a frame.
        EXPECT_EQ(data.size() % 2, 0u);
    }
}

TEST(MultiMessageEncoderTest, LineCountIsCutToSixteen)
{
    MultiMessageEncoder encoder(20);
    // Twenty lines are asked for and seventeen letters A to Q are added. The seventeenth letter Q
    // must be absent because the line count is held at 16.
    for (int i = 0; i < 17; ++i)
        encoder.addPage(std::string(1, static_cast<char>('A' + i)));
    const std::string data = encoder.encode();
    EXPECT_EQ(data.find('Q'), std::string::npos);
    EXPECT_EQ(data.size(), 32u); // 16 one-letter lines with their ETX, no pad
}

TEST(MultiMessageEncoderTest, ClearGivesTheBlankMessageAgain)
{
    MultiMessageEncoder encoder(2);
    encoder.addPage("HELLO");
    encoder.addPage("WORLD");
    // clear drops the stored pages but keeps the line count of 2, so encode gives two NUL lines
    // again.
    encoder.clear();
    EXPECT_EQ(encoder.encode(), std::string("\x00\x03\x00\x03", 4));
    encoder.addPage("A");
    EXPECT_EQ(encoder.encode(), std::string("A\x03\x00\x03", 4));
}

struct SplitCase {
    const char *what;
    std::string text;
    Lines lines;
};

TEST(MultiMessageDecoderTest, SplitTextReadsOperatorLines)
{
    // A hash followed by two hex digits, either case, becomes one byte, and a blank counts as 0.
    // When the next two characters are not a valid escape, only the hash is dropped and they stay
    // as text. An escape never consumes a line end: "AB#4\n" gives AB4. The byte 0xA3 becomes a
    // literal hash that starts no escape. Only LF ends a line, a CR before it is dropped, and text
    // after the last LF is lost.
    const SplitCase cases[] = {
        {"CR LF line ends", "ABC\r\nDEF\r\n", {"ABC", "DEF"}},
        {"unterminated last line is dropped", "ABC\r\nDEF\r", {"ABC"}},
        {"escape gives one byte", "A#41B\n", {"AAB"}},
        {"escape of any byte value", "#00#ff#A3\n", {std::string("\x00\xFF\xA3", 3)}},
        {"bad escape drops the hash", "#G1\n", {"G1"}},
        {"escape never swallows a line end", "AB#4\nC#\r\nD\n", {"AB4", "C", "D"}},
        {"escape of blanks reads as 0", "# 5#  \n", {std::string("\x05\x00", 2)}},
        {"hash at the end of the text", "A\n#", {"A"}},
        {"pound sign becomes hash",
         "\xA3"
         "5\n",
         {"#5"}},
        {"empty lines", "\n\n", {"", ""}},
        {"no line end", "ABC", {}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.what);
        MultiMessageDecoder decoder(3);
        decoder.splitText(c.text);
        EXPECT_EQ(linesOf(decoder), c.lines);
    }
}

TEST(MultiMessageDecoderTest, SplitTextAppendsToStoredLines)
{
    MultiMessageDecoder decoder(4);
    decoder.splitText("ONE\r\n");
    decoder.splitText("TWO\r\nTHREE\r\n");
    // splitText appends after the lines already stored. getLineCount keeps the size given at
    // construction (4), while getCount counts stored lines (3).
    EXPECT_EQ(linesOf(decoder), (Lines{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(decoder.getLineCount(), 4);
}

TEST(MultiMessageDecoderTest, SetLineStoresOneLineAtItsIndex)
{
    MultiMessageDecoder decoder(4);
    // The escape inside this one line is applied. Indices below 2 are filled with empty lines, so
    // getCount becomes the index plus one.
    decoder.setLine("AB#43\r\n", 2);
    EXPECT_EQ(decoder.getCount(), 3);
    std::string line;
    ASSERT_TRUE(decoder.getLine(2, line));
    EXPECT_EQ(line, "ABC");
    ASSERT_TRUE(decoder.getLine(0, line));
    EXPECT_EQ(line, "");

    // Text after the last LF is dropped; the count follows the index even downwards.
    decoder.setLine("XY\nZ", 0);
    EXPECT_EQ(decoder.getCount(), 1);
    ASSERT_TRUE(decoder.getLine(0, line));
    EXPECT_EQ(line, "XY");

    // No LF: nothing is stored.
    decoder.setLine("QQ", 0);
    ASSERT_TRUE(decoder.getLine(0, line));
    EXPECT_EQ(line, "XY");
}

struct DecodeCase {
    const char *what;
    std::string data;
    Lines lines;
};

TEST(MultiMessageDecoderTest, DecodeMessageReadsMessageData)
{
    // ETX ends each line, and one blank right before an ETX is a pad that is dropped. 0xF0
    // followed by an accepted byte (0xC5 and 0xEF here) expands into the same two lines. When the
    // byte after 0xF0 is not accepted, 0xF0 alone is dropped and the rest is read as text. An
    // incomplete recall, or bytes after the last ETX, give no line.
    const DecodeCase cases[] = {
        {"pad blank dropped", "HELLO \x03WORLD\x03", {"HELLO", "WORLD"}},
        {"only the blank before ETX is dropped", "A  \x03", {"A "}},
        {"blank at the very end is kept", "A\x03 ", {"A"}},
        {"blank mid line", "A B\x03", {"A B"}},
        {"stored message recall", std::string("\xF0\xC5\x00\x03", 4), {"SIGN TEST", "MESSAGE"}},
        {"highest stored message", std::string("\xF0\xEF\x00\x03", 4), {"SIGN TEST", "MESSAGE"}},
        {"not a stored message",
         "\xF0"
         "A\x03",
         {"A"}},
        {"number byte below range", std::string("\xF0\xC0\x00\x03", 4), {std::string("\xC0\x00", 2)}},
        {"recall cut short", "AB\x03\xF0\xC5", {"AB"}},
        {"trailing recall start", "AB\x03\xF0", {"AB"}},
        {"bytes after the last ETX are dropped",
         "AB\x03"
         "CD",
         {"AB"}},
        {"blank message", std::string("\x00\x03\x00\x03", 4), {std::string(1, '\0'), std::string(1, '\0')}},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        MultiMessageDecoder decoder(3);
        decoder.decodeMessage(c.data);
        EXPECT_EQ(linesOf(decoder), c.lines);
    }
}

TEST(MultiMessageDecoderTest, GetLineOutsideTheStoredLinesFails)
{
    MultiMessageDecoder decoder(2);
    decoder.splitText("A\n");
    // The output starts with a marker, so the test can see that a failing getLine leaves it
    // untouched. This is checked both for an index past the one stored line and for a negative
    // index.
    std::string line = "unchanged";
    EXPECT_FALSE(decoder.getLine(1, line));
    EXPECT_FALSE(decoder.getLine(-1, line));
    EXPECT_EQ(line, "unchanged");
}

TEST(MultiMessageDecoderTest, MoreLinesThanRoomAreDropped)
{
    std::string text, data;
    // Forty one-letter lines in both text and data form, more than a 16-line decoder holds.
    // Letters wrap after Z through i % 26.
    for (int i = 0; i < 40; ++i) {
        text += std::string(1, static_cast<char>('A' + i % 26)) + "\r\n";
        data += std::string(1, static_cast<char>('A' + i % 26)) + "\x03";
    }
    MultiMessageDecoder fromText(16);
    fromText.splitText(text);
    fromText.splitText("MORE\n");
    EXPECT_EQ(fromText.getCount(), MultiMessageDecoder::maxLines);
    std::string line;
    ASSERT_TRUE(fromText.getLine(15, line));
    EXPECT_EQ(line, "P");

    MultiMessageDecoder fromData(16);
    fromData.decodeMessage(data);
    fromData.decodeMessage(std::string("\xF0\xC5\x00\x03", 4));
    EXPECT_EQ(fromData.getCount(), MultiMessageDecoder::maxLines);

    // A recall with one place left keeps what fits.
    MultiMessageDecoder nearlyFull(16);
    // The first 30 bytes are 15 one-letter lines with their ETX. Only the first of the two
    // recalled lines still fits.
    nearlyFull.decodeMessage(data.substr(0, 30));
    nearlyFull.decodeMessage(std::string("\xF0\xC5\x00\x03", 4));
    ASSERT_EQ(nearlyFull.getCount(), 16);
    ASSERT_TRUE(nearlyFull.getLine(15, line));
    EXPECT_EQ(line, "SIGN TEST");

    MultiMessageDecoder outside(16);
    // Indices 16 and -1 lie outside a 16-line decoder and are ignored, leaving the count at 0.
    outside.setLine("A\n", 16);
    outside.setLine("A\n", -1);
    EXPECT_EQ(outside.getCount(), 0);
}

TEST(MultiMessageTest, OperatorTextSurvivesEncodingAndDecoding)
{
    // The typed text uses a hash escape and a pound sign. After the round trip the escape has
    // become a letter and the pound sign a literal hash. The empty line comes back as one NUL,
    // because the encoder writes NUL for an empty line and decode keeps it.
    const Lines typed = {"SLOW", "", "QUEUE #41HEAD",
                         "\xA3"
                         "10 FINE"};
    std::string text;
    for (const std::string &line : typed)
        text += line + "\r\n";
    MultiMessageDecoder split(4);
    split.splitText(text);

    MultiMessageEncoder encoder(4);
    std::string line;
    for (int i = 0; split.getLine(i, line); ++i)
        encoder.addPage(line);
    const std::string data = encoder.encode();

    MultiMessageDecoder received(4);
    received.decodeMessage(data);
    EXPECT_EQ(linesOf(received), (Lines{"SLOW", std::string(1, '\0'), "QUEUE AHEAD", "#10 FINE"}));
}

} // namespace
