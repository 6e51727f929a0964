/*
 * Unit tests for the free functions of TextSignMessageMS4. They cover counting and composing the
 * four text lines, the test picture codes 144 to 155 and how MultiMessageDecoder reads them back,
 * display state and caption parts, the lantern key, pictogram tokens, drive codes and SAC parsing.
 */
#include "devices/TextSignMessageMS4.h"
#include "comms/codec/MultiMessageDecoder.h"

#include <gtest/gtest.h>

namespace m = TextSignMessageMS4;

TEST(TextSignMessageMS4, LineCountAndComposedTextSkipBlankLines)
{
    const struct {
        std::array<std::string, 4> lines;
        int count;
        const char *text;
    } cases[] = {
        {{"", "", "", ""}, 0, ""},
        {{" ", "  ", "", " "}, 0, ""},
        {{"A", "", "", ""}, 1, "A\r\n"},
        {{"", "", "THREE", ""}, 3, "THREE\r\n"},
        {{"ONE", " ", "THREE", "FOUR"}, 4, "ONE\r\nTHREE\r\nFOUR\r\n"},
        {{"A  B", "#80x", "", ""}, 2, "A  B\r\n#80x\r\n"},
    };
    for (const auto &c : cases) {
        // lineCount is the position of the last line with non-space text, so {"", "", "THREE", ""}
        // gives 3. composeText writes only such lines, each with CRLF, and keeps inner spaces as
        // in "A  B".
        EXPECT_EQ(m::lineCount(c.lines), c.count) << c.text;
        EXPECT_EQ(m::composeText(c.lines, false, 144), c.text);
    }
}

TEST(TextSignMessageMS4, TestPictureTextIsTheCodeAloneOnLineOne)
{
    const std::array<std::string, 4> typed = {"IGNORED", "", "", ""};
    const struct {
        int code;
        const char *text;
        int number;
    } cases[] = {{144, "#90\r\n", 1}, {150, "#96\r\n", 7}, {155, "#9B\r\n", 12}, {143, "", 0}, {156, "", 0}};
    for (const auto &c : cases) {
        // With the test picture flag set, the typed lines are ignored: code 150 becomes "#96" and
        // number 150 - 143 = 7. Codes outside 144..155 give empty text and number 0.
        const std::string text = m::composeText(typed, true, c.code);
        EXPECT_EQ(text, c.text) << c.code;
        EXPECT_EQ(m::testPictureNumber(c.code), c.number);
        if (c.number == 0)
            continue;
        // What the sign receives: one line holding the single picture code.
        MultiMessageDecoder decoder(MultiMessageDecoder::maxLines);
        // Splitting turns the escape back into the single byte of the code.
        decoder.splitText(text);
        std::string line;
        ASSERT_EQ(decoder.getCount(), 1);
        decoder.getLine(0, line);
        EXPECT_EQ(line, std::string(1, static_cast<char>(c.code)));
    }
}

TEST(TextSignMessageMS4, TestPictureSpinnerWraps)
{
    // Stepping wraps between 155 and 144 in both directions.
    EXPECT_EQ(m::stepTestPicture(155, 1), 144);
    EXPECT_EQ(m::stepTestPicture(144, -1), 155);
    EXPECT_EQ(m::stepTestPicture(150, 1), 151);
    EXPECT_EQ(m::stepTestPicture(150, -1), 149);
}

TEST(TextSignMessageMS4, DisplayStateAndParts)
{
    const struct {
        bool off;
        int lines;
        bool text, emi;
        int state;
    } states[] = {
        {true, 3, true, true, 2},   {false, 0, true, true, 3},   {false, 0, false, true, 3},
        {false, 0, true, false, 3}, {false, 2, true, true, 1},   {false, 2, false, true, 3},
        {false, 2, true, false, 2}, {false, 2, false, false, 2},
    };
    // Traced from the table: the off case gives 2 and zero lines give 3. With two lines, text and
    // indicator together give 1, the indicator alone gives 3, and text alone or neither gives 2.
    for (const auto &s : states)
        EXPECT_EQ(m::displayState(s.off, s.lines, s.text, s.emi), s.state)
            << s.off << s.lines << s.text << s.emi;

    const struct {
        const char *caption;
        bool testBitmap, text, emi;
    } parts[] = {
        {m::captionBoth, false, true, true},  {m::captionBoth, true, true, false},
        {m::captionText, false, true, false}, {m::captionEmi, false, false, true},
        {m::captionSet, false, false, false}, {m::captionTest, false, false, false},
    };
    for (const auto &p : parts) {
        // The both-parts caption drops the indicator when the test bitmap is on; the Set and Test
        // captions select neither part.
        const m::Parts got = m::partsOfCaption(p.caption, p.testBitmap);
        EXPECT_EQ(got.text, p.text) << p.caption;
        EXPECT_EQ(got.emi, p.emi) << p.caption;
    }
}

TEST(TextSignMessageMS4, LanternKeyStepsNoneAmberRed)
{
    m::Lanterns l;
    // With true the key steps none, amber, red, none; with false, two steps leave none unchanged.
    l = m::nextLanterns(l, true);
    EXPECT_TRUE(l.amber && !l.red);
    l = m::nextLanterns(l, true);
    EXPECT_TRUE(!l.amber && l.red);
    l = m::nextLanterns(l, true);
    EXPECT_TRUE(!l.amber && !l.red);
    l = m::nextLanterns(m::nextLanterns(l, false), false);
    EXPECT_TRUE(!l.amber && !l.red);
}

TEST(TextSignMessageMS4, PictogramLinesAndCodes)
{
    // Each pictogram text type adds its own prefix, and the symbol-code type gives no token.
    EXPECT_EQ(m::pictogramToken(m::ttPictogramText, "Queue"), "P Queue");
    EXPECT_EQ(m::pictogramToken(m::ttLargePictogramText, "Queue"), "LP Queue");
    EXPECT_EQ(m::pictogramToken(m::ttSmallPictogramText, "Queue"), "SP Queue");
    EXPECT_EQ(m::pictogramToken(m::ttPictogramSymbolCode, "Queue"), "");
    EXPECT_EQ(m::symbolCodeLine(0xA3), "#FF#A3");
    std::string name;
    // pictogramNameOf accepts an LP or P prefix and yields the name. normalisedName recases it for
    // pictogramIndex, which returns -1 for an unlisted name such as Fog.
    EXPECT_TRUE(m::pictogramNameOf("LP skid risk", name));
    EXPECT_EQ(m::normalisedName(name), "Skid risk");
    EXPECT_EQ(m::pictogramIndex("Skid risk"), 7);
    EXPECT_TRUE(m::pictogramNameOf("P ACCIDENT", name));
    EXPECT_EQ(m::pictogramIndex(m::normalisedName(name)), 0);
    EXPECT_EQ(m::pictogramIndex("Fog"), -1);
    EXPECT_FALSE(m::pictogramNameOf("PX", name));
    // Drive codes read and write as hex with an H suffix; empty text gives 0.
    EXPECT_EQ(m::driveCodeText(31), "1FH");
    EXPECT_EQ(m::driveCodeValue("1FH"), 31);
    EXPECT_EQ(m::driveCodeValue(""), 0);
}

TEST(TextSignMessageMS4, SacTextMustBeADecimalCode)
{
    int sac = -1;
    EXPECT_FALSE(m::parseSac("", sac));
    EXPECT_FALSE(m::parseSac("x1", sac));
    EXPECT_FALSE(m::parseSac("256", sac));
    // Each refused text leaves sac unchanged; only decimal 0 to 255 is taken.
    EXPECT_EQ(sac, -1);
    EXPECT_TRUE(m::parseSac("0", sac));
    EXPECT_EQ(sac, 0);
    EXPECT_TRUE(m::parseSac("255", sac));
    EXPECT_EQ(sac, 255);
}
