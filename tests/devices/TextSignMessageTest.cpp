/*
 * Unit tests for the free helpers in TextSignMessage that the EMS composer and the MS3 dialogs
 * share. They trace how lines are checked, composed and split with # hex escapes, and how edit
 * focus moves over the sign's lines. They also cover how recall numbers C0 to EF map to codes 0 to
 * 47, how special characters and glyph dots read, and how fixed messages fit a sign's width and
 * line count. Further cases cover how the MS3 display state and lanterns are chosen, and how
 * MessageMemory keys its slots by address or IP name.
 */
#include "devices/TextSignMessage.h"
#include "devices/StaticEMS.h"

#include <gtest/gtest.h>

using namespace TextSignMessage;

namespace {

TEST(TextSignMessageTest, LinesWithBlankEdgesAreRefusedEmptyLinesPass)
{
    struct Case {
        std::vector<std::string> lines;
        bool valid;
    };
    const Case cases[] = {
        {{"", "", ""}, true},     {{"SIGNAL", "UNDER TEST"}, true},
        {{" SIGNAL", ""}, false}, {{"", "TEST "}, false},
        {{" "}, false},           {{"A B"}, true},
    };
    // Empty lines and inner spaces pass, but any line that starts or ends with a space fails, a
    // lone space included.
    for (const Case &c : cases)
        EXPECT_EQ(linesValid(c.lines), c.valid) << joinLines(c.lines);
    EXPECT_STREQ(blankEdgesMessage, "Input messages with leading or trailing space(s) are not allowed!");
}

TEST(TextSignMessageTest, ComposedTextHoldsTheLinesTheSignHas)
{
    const std::vector<std::string> lines = {"ONE", "two", "THREE", "FOUR"};
    EXPECT_EQ(composeLines(lines, 2), "ONE\r\ntwo\r\n");
    EXPECT_EQ(composeLines(lines, 1), "ONE\r\ntwo\r\n"); // lines 1 and 2 always
    EXPECT_EQ(composeLines(lines, 3), "ONE\r\ntwo\r\nTHREE\r\n");
    EXPECT_EQ(composeLines(lines, 4), "ONE\r\ntwo\r\nTHREE\r\nFOUR\r\n");
    EXPECT_EQ(composeLines({"", "", ""}, 3), "\r\n\r\n\r\n");
    // Only ASCII letters are uppercased: the 0xA3 byte is kept, and the hex digit after # becomes
    // A.
    EXPECT_EQ(toUpperAscii("abc\xA3xyz#9a"), "ABC\xA3XYZ#9A");
}

TEST(TextSignMessageTest, EscapesAndThePoundSignBecomeSignCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"#41BC\r\n", {"ABC"}}, {"#4G\r\n", {"4G"}},    {"AB#\r\nC\r\n", {"AB", "C"}}, {"\xA3\r\n", {"#"}},
        {"#9a\r\n", {"\x9A"}},  {"X\r\nno end", {"X"}}, {"\r\n\r\n", {"", ""}},
    };
    // #41 becomes A. A # not followed by two hex digits is dropped and what follows is kept (#4G
    // gives 4G, AB# gives AB). The 0xA3 byte reads as #, #9a gives byte 0x9A, and text after the
    // last CRLF is dropped.
    for (const Case &c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(TextSignMessageTest, EditLinesFollowTheSignsLineCount)
{
    struct Case {
        int line, signLines;
        bool recall, enabled;
    };
    const Case cases[] = {
        {1, 2, false, true},  {2, 2, false, true}, {3, 2, false, false}, {3, 3, false, true},
        {4, 3, false, false}, {4, 4, false, true}, {1, 4, true, false},  {3, 4, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLineEnabled(c.line, c.signLines, c.recall), c.enabled) << c.line << "/" << c.signLines;

    // The edit key: EMS composer (4 edit lines) and MS3 dialogs (3 edit lines).
    EXPECT_EQ(nextEditLine(1, 2, 4), 2);
    // The edit key cycles from 1 up to the smaller of the sign's lines and the edit lines; with 4
    // lines and 3 edit lines it goes from 3 back to 1.
    EXPECT_EQ(nextEditLine(2, 2, 4), 1);
    EXPECT_EQ(nextEditLine(2, 3, 4), 3);
    EXPECT_EQ(nextEditLine(3, 4, 4), 4);
    EXPECT_EQ(nextEditLine(4, 4, 4), 1);
    EXPECT_EQ(nextEditLine(1, 1, 4), 1);
    EXPECT_EQ(nextEditLine(3, 4, 3), 1);
    EXPECT_EQ(nextEditLine(0, 4, 3), 1); // no edit line focused
}

TEST(TextSignMessageTest, RecallNumbersRunC0ToEFAndWrap)
{
    struct Case {
        int number;
        uint8_t code;
    };
    // The composer's field used to let 00..BF through, which gave codes 64..255; only C0..EF
    // (codes 0..47) reach the sign.
    const Case cases[] = {{0xC0, 0}, {0xC5, 5}, {0xEF, 47}, {0x00, 0},
                          {0x40, 0}, {0xBF, 0}, {0xF0, 47}, {0xFF, 47}};
    // Inside C0..EF, recallCode is number - 0xC0, so 0xC5 gives 5 and 0xEF gives 47; below the
    // range it gives 0, and above it 47.
    for (const Case &c : cases)
        EXPECT_EQ(recallCode(c.number), c.code) << c.number;

    EXPECT_TRUE(isValidRecallNumber(0xC0));
    EXPECT_TRUE(isValidRecallNumber(0xEF));
    EXPECT_FALSE(isValidRecallNumber(0xBF));
    EXPECT_FALSE(isValidRecallNumber(0xF0));
    // clampRecallNumber pulls any value into C0..EF, and stepping wraps from C0 to EF and back.
    EXPECT_EQ(clampRecallNumber(0), 0xC0);
    EXPECT_EQ(clampRecallNumber(300), 0xEF);

    EXPECT_EQ(stepRecallNumber(0xC0, -1), 0xEF);
    EXPECT_EQ(stepRecallNumber(0xEF, 1), 0xC0);
    EXPECT_EQ(stepRecallNumber(0xC5, 1), 0xC6);
    EXPECT_EQ(stepRecallNumber(0xC5, -1), 0xC4);

    // Number 0xC0 gives two empty lines; the other numbers shown give the SIGN TEST / MESSAGE
    // placeholder.
    EXPECT_EQ(recallPlaceholder(0xC0), "\r\n\r\n");
    EXPECT_EQ(recallPlaceholder(0xC1), "SIGN TEST\r\nMESSAGE\r\n");
    EXPECT_EQ(recallPlaceholder(0xEF), "SIGN TEST\r\nMESSAGE\r\n");
}

TEST(TextSignMessageTest, SpecialCharactersAndTheirGlyphs)
{
    std::vector<std::string> texts, items;
    for (uint8_t code : specialCharacterCodes) {
        texts.push_back(escapeText(code));
        items.push_back(specialCharacterItemText(code));
    }
    // Each code escapes as # with two hex digits and is listed as " 0x" with the same digits.
    EXPECT_EQ(texts, (std::vector<std::string>{"#80", "#81", "#82", "#83", "#90", "#91", "#92"}));
    EXPECT_EQ(items.front(), " 0x80");
    EXPECT_EQ(items.back(), " 0x92");
    EXPECT_EQ(ms4SpecialCharacterCount, 4);

    uint8_t glyph[glyphBytes] = {};
    glyph[0] = 1;            // row 0, column 0
    glyph[6 * 5 + 4] = 0xFF; // row 6, column 4
    // The dot at row r, column c is byte r * 5 + c, as set above, so row 6, column 4 is byte 34;
    // any non-zero byte reads as lit, 1 and 0xFF alike.
    EXPECT_TRUE(isGlyphDotLit(glyph, 0, 0));
    EXPECT_TRUE(isGlyphDotLit(glyph, 6, 4));
    EXPECT_FALSE(isGlyphDotLit(glyph, 0, 1));
    // Row 7, column 5 and a null glyph all read as unlit.
    EXPECT_FALSE(isGlyphDotLit(glyph, 7, 0));
    EXPECT_FALSE(isGlyphDotLit(glyph, 0, 5));
    EXPECT_FALSE(isGlyphDotLit(nullptr, 0, 0));
}

TEST(TextSignMessageTest, EmsFixedMessagesByWidthAndLines)
{
    using Lines = std::array<std::string, 4>;
    struct Case {
        int width, lines;
        Lines expected;
    };
    const Case cases[] = {
        {6, 4, {"SIGNAL", "TEST", "", ""}},         {7, 2, {"SIGNAL", "UNDER", "TEST", ""}},
        {9, 4, {"SIGNAL", "UNDER", "TEST", ""}},    {10, 3, {"SIGNAL", "UNDER TEST", "", ""}},
        {16, 4, {"", "SIGNAL", "UNDER TEST", ""}},  {17, 2, {"SIGNAL UNDER TEST", "", "", ""}},
        {18, 3, {"", "SIGNAL UNDER TEST", "", ""}}, {18, 4, {"", "SIGNAL UNDER TEST", "", ""}},
    };
    const Lines typed = {"A", "B", "C", "D"};
    for (const Case &c : cases)
        EXPECT_EQ(emsFixedMessage(FixedMessage::SignalUnderTest, c.width, c.lines, c.lines, typed),
                  c.expected)
            << c.width << "x" << c.lines;

    const Lines pattern = emsFixedMessage(FixedMessage::TestPattern1, 18, 4, 4, typed);
    for (const std::string &line : pattern)
        EXPECT_EQ(line, testPatternLine(FixedMessage::TestPattern1, 18));
    // Test pattern 1 fills each of the 18 columns with the three-character escape #90, giving 54
    // characters per line.
    EXPECT_EQ(pattern[0].size(), 18u * 3);
    EXPECT_EQ(pattern[0].substr(0, 6), "#90#90");

    const Lines two = emsFixedMessage(FixedMessage::TestPattern2, 3, 2, 2, typed);
    EXPECT_EQ(two, (Lines{"#91#91#91", "#91#91#91", "C", "D"})); // lines the type lacks are kept
    EXPECT_EQ(emsFixedMessage(FixedMessage::Blank, 18, 4, 4, typed), Lines{});

    EXPECT_EQ(fixedMessageFromText("(blank)"), FixedMessage::Blank);
    EXPECT_EQ(fixedMessageFromText("TEST PATTERN 2"), FixedMessage::TestPattern2);
    // Text that names no fixed message gives Blank.
    EXPECT_EQ(fixedMessageFromText("typed"), FixedMessage::Blank);
}

TEST(TextSignMessageTest, Ms3FixedMessagesLeaveRoomForTheIndicator)
{
    // The indicator takes 6 columns on a 3-line MS3 and 4 on a 2-line one (18 - 6 = 12, 18 - 4 =
    // 14), and the width stops at 0 for a 3-wide sign.
    EXPECT_EQ(ms3FixedMessageWidth(18, 3, true), 12);
    EXPECT_EQ(ms3FixedMessageWidth(18, 3, false), 18);
    EXPECT_EQ(ms3FixedMessageWidth(18, 2, true), 14);
    EXPECT_EQ(ms3FixedMessageWidth(3, 3, true), 0);

    using Lines = std::array<std::string, 3>;
    const Lines typed = {"A", "B", "C"};
    EXPECT_EQ(ms3FixedMessage(FixedMessage::SignalUnderTest, 12, 3, typed),
              (Lines{"SIGNAL", "UNDER TEST", ""}));
    const Lines pattern = ms3FixedMessage(FixedMessage::TestPattern1, 2, 2, typed);
    EXPECT_EQ(pattern, (Lines{"#90#90", "#90#90", "C"}));
    EXPECT_EQ(ms3FixedMessage(FixedMessage::Blank, 12, 3, typed), Lines{});
}

TEST(TextSignMessageTest, Ms3DisplayStateAndMessageLanterns)
{
    const std::vector<std::string> empty = {"", "", ""};
    const std::vector<std::string> text = {"", "X", ""};
    struct Case {
        bool indicator, recall;
        int number;
        std::vector<std::string> lines;
        int state;
    };
    const Case cases[] = {
        {false, false, 0xC0, empty, displayTextOnly}, {false, true, 0xC5, text, displayTextOnly},
        {true, false, 0xC0, empty, displayEmiOnly},   {true, false, 0xC0, text, displayTextAndEmi},
        {true, true, 0xC0, text, displayEmiOnly},     {true, true, 0xC1, empty, displayTextAndEmi},
    };
    // Without an indicator only text shows. With one, empty lines without recall or a recall of
    // 0xC0 give the indicator alone, while typed text without recall or a recall of 0xC1 gives
    // both.
    for (const Case &c : cases)
        EXPECT_EQ(ms3DisplayState(c.indicator, c.recall, c.number, c.lines), c.state);

    // ms3MessageLanterns gives 1 for (true, 0, false, false); clearing the first flag, passing 3
    // or setting either last flag gives 0. ms3IntMessageLanterns gives 1 only for (true, 1) among
    // these cases.
    EXPECT_EQ(ms3MessageLanterns(true, 0, false, false), 1);
    EXPECT_EQ(ms3MessageLanterns(false, 0, false, false), 0);
    EXPECT_EQ(ms3MessageLanterns(true, 3, false, false), 0);
    EXPECT_EQ(ms3MessageLanterns(true, 0, true, false), 0);
    EXPECT_EQ(ms3MessageLanterns(true, 0, false, true), 0);
    EXPECT_EQ(ms3IntMessageLanterns(true, 1), 1);
    EXPECT_EQ(ms3IntMessageLanterns(true, 2), 0);
    EXPECT_EQ(ms3IntMessageLanterns(false, 1), 0);
}

TEST(TextSignMessageTest, MemoryHasASlotForEveryAddressAndEveryIpName)
{
    // The memory used to be 255 slots indexed by the address: address 255 and devices configured by
    // IP (which have no address of their own) ran past it or shared slot 0.
    MessageMemory<TextSlot> memory;
    memory.at(MessageMemoryKey::byAddress(0)).lines[0] = "ZERO";
    memory.at(MessageMemoryKey::byAddress(255)).lines[0] = "TOP";
    memory.at(MessageMemoryKey::byName("127.0.0.1:5000")).lines[0] = "IP A";
    memory.at(MessageMemoryKey::byName("127.0.0.2:5000")).lines[0] = "IP B";
    // Address 0, address 255 and two IP names make four separate slots.
    EXPECT_EQ(memory.size(), 4u);
    EXPECT_EQ(memory.find(MessageMemoryKey::byAddress(0))->lines[0], "ZERO");
    EXPECT_EQ(memory.find(MessageMemoryKey::byAddress(255))->lines[0], "TOP");
    EXPECT_EQ(memory.find(MessageMemoryKey::byName("127.0.0.1:5000"))->lines[0], "IP A");
    EXPECT_EQ(memory.find(MessageMemoryKey::byName("127.0.0.2:5000"))->lines[0], "IP B");
    EXPECT_EQ(memory.find(MessageMemoryKey::byAddress(7)), nullptr);

    // select on an absent key adds a slot with number 0xC0 and recall off, and current() writes
    // into that stored slot.
    memory.select(MessageMemoryKey::byAddress(7));
    EXPECT_EQ(memory.current().number, 0xC0);
    EXPECT_FALSE(memory.current().recall);
    memory.current().recall = true;
    EXPECT_TRUE(memory.find(MessageMemoryKey::byAddress(7))->recall);

    memory.clear();
    EXPECT_EQ(memory.size(), 0u);
    EXPECT_EQ(memory.find(MessageMemoryKey::byAddress(255)), nullptr);

    StaticEMS serial(nullptr, 255, "NOT SPECIFIED", 1, "EMS2", "");
    StaticEMS ip(nullptr, "NOT SPECIFIED", 1, "EMS2", "", "127.0.0.1:5000");
    // The serial EMS is keyed by its address 255 and the IP EMS by its name.
    EXPECT_EQ(MessageMemoryKey::of(serial), MessageMemoryKey::byAddress(255));
    EXPECT_EQ(MessageMemoryKey::of(ip), MessageMemoryKey::byName("127.0.0.1:5000"));
}

} // namespace
