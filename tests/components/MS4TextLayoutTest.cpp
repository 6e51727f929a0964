// The MS4 glyph text layout: gaps, measures, the display states' fit rules and the lantern room.
#include "components/MS4TextLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace ms4layout;

// Glyphs 10 wide and 20 high for the letters, digits, hyphen and space; none for code 0.
Font testFont(int width = 10, int height = 20)
{
    // Setting present is what sets this font apart from Font{}, which the last gap case and the
    // last measure case use as the no-font input.
    Font font;
    font.present = true;
    // Only the printable codes 32 to 126 get glyphs. Code 0, '\x01' and '\t' stay undefined, and
    // the cases use them as characters without a glyph.
    for (int code = 32; code < 127; ++code) {
        font.hasGlyph[code] = true;
        font.width[code] = width;
        font.height[code] = height;
    }
    return font;
}

TEST(MS4TextLayout, GapsFollowTheNeighbouringCharacters)
{
    const Font font = testFont();
    const struct {
        int previous, current, gap;
    } cases[] = {
        {'1', '1', 5}, {'1', '2', 8},  {'A', '2', 8}, {'2', 'A', 8}, {'A', 'B', 4},
        {'A', '-', 4}, {' ', 'A', 15}, {'A', ' ', 0}, {' ', ' ', 0}, {0, 'A', 0},
    };
    // The table reads as follows. A repeated digit gets 5, any other pair with a digit gets 8, and
    // letters and the hyphen get 4. A character after a space gets 15, and nothing is added before
    // or between spaces or after a character without a glyph.
    for (const auto &c : cases)
        EXPECT_EQ(getSpacing(font, c.previous, c.current), c.gap) << c.previous << " " << c.current;
    EXPECT_EQ(getSpacing(Font{}, 0, 'A'), 4) << "without a font code 0 is a letter";
}

TEST(MS4TextLayout, MeasuresSkipUndefinedCharactersAndSpaces)
{
    Font font = testFont();
    font.width['A'] = 11;
    font.width['B'] = 12;
    font.width['1'] = 6;
    font.width['2'] = 9;
    // Making B the tallest glyph shows that a line takes the largest height among its glyphs: 24
    // wherever B appears, 20 otherwise.
    font.height['B'] = 24;
    const struct {
        std::string line;
        int width, height;
    } cases[] = {
        {"AB 12", 11 + 4 + 12 + 15 + 6 + 8 + 9, 24},
        {"A  B", 11 + 15 + 12, 24},
        {" A", 15 + 11, 20},
        {"A  ", 11, 20},
        {"A\x01"
         "B",
         11 + 4 + 12, 24},
        {"", 0, 0},
    };
    // Take "AB 12": A is 11, the gap is 4 and B is 12. The space adds no width of its own, only
    // the 15 gap before '1'; then come 6, a gap of 8 and 9, for 65 in all. A leading space adds 15
    // and trailing spaces add nothing. '\x01' drops out, so A and B meet with the letter gap.
    for (const auto &c : cases) {
        const Size size = measureLine(font, c.line);
        EXPECT_EQ(size.width, c.width) << c.line;
        EXPECT_EQ(size.height, c.height) << c.line;
    }
    // With no space glyph, the space is skipped just like '\x01', so the words join with the plain
    // letter gap of 4.
    font.hasGlyph[' '] = false;
    EXPECT_EQ(measureLine(font, "A B").width, 11 + 4 + 12) << "a font without a space joins the words";
    EXPECT_EQ(measureLine(Font{}, "AB").width, 8) << "without a font only the default gaps count";
}

TEST(MS4TextLayout, LinesAreCentredAndAWidthOf194DoesNotFit)
{
    const struct {
        int glyphWidth; // one glyph per line
        bool fit;
        int x1;
    } cases[] = {{193, true, 30}, {194, false, 0}, {100, true, 30 + 46}};
    // A glyph 193 wide still fits with x1 at 30, so no centring offset is left. At 194 the line
    // fails and yields no glyphs. A 100-wide glyph is moved right by 46 to centre it.
    for (const auto &c : cases) {
        Input input;
        input.text[0] = std::string("A");
        const Result result = layout(input, testFont(c.glyphWidth));
        EXPECT_EQ(result.fit, c.fit) << c.glyphWidth;
        if (c.fit) {
            ASSERT_EQ(result.glyphs.size(), 1u);
            EXPECT_EQ(result.glyphs[0].x1, c.x1);
            // The expected top is the same for every width that fits, so one expectation serves
            // all of them.
            EXPECT_EQ(result.glyphs[0].y1, 30 + (128 - 17) / 2);
        } else {
            EXPECT_TRUE(result.glyphs.empty());
        }
    }
}

TEST(MS4TextLayout, DisplayStatesAndTheirFitRules)
{
    const struct {
        MS4State state;
        std::array<std::string, 6> text;
        bool lanternsOn;
        bool fit;
        int firstTop; // of the first glyph, when it fits
    } cases[] = {
        {MS4State::MS4LP1Text, {"A"}, false, true, 130},
        {MS4State::MS4SP1Text, {"A", "B"}, false, true, 115},
        {MS4State::MS4SP2Text, {"A", "B"}, false, true, 115}, // 20 + 20 + 6 + 75 + 10 - 6 = 125
        {MS4State::MS4SP2Text, {"A", "B", "C"}, false, false, 0},
        {MS4State::MS4A1Text, {"A", "B"}, false, true, 96},
        {MS4State::MS4A2Text, {"A", "B"}, false, true, 96},
        {MS4State::MS4A2Text, {"A", "B", " "}, false, false, 0},
        {MS4State::MS4AllText, {"A", "", "C"}, false, true, 30 + (128 - (40 - 9 + 12)) / 2},
        {MS4State::MS4AllText, {"A", "B", "C", "D", "E"}, false, true, 30 + (128 - (100 - 15 + 24)) / 2},
        {MS4State::MS4AllText, {"A", "B", "C", "D", "E", "F"}, false, false, 0}, // 4 pixels too tall
        // Fits without lanterns, but leaves 9 pixels above the block for lanterns of 18.
        {MS4State::MS4AllText, {"A", "B", "C", "D", "E"}, true, false, 0},
    };
    // A case that should not fit checks only fit. firstTop is read only when both the case and the
    // layout say the line fits, so a wrong fit is reported once and no glyph is looked up.
    for (const auto &c : cases) {
        Input input;
        input.text = c.text;
        input.state = c.state;
        input.lanternsOn = c.lanternsOn;
        // The diameter of 18 matters only in the last case, the only one with the lanterns on.
        input.lanternDiameter = 18;
        const Result result = layout(input, testFont());
        EXPECT_EQ(result.fit, c.fit) << static_cast<int>(c.state) << " " << c.text[0] << c.text[1];
        if (c.fit && result.fit) {
            ASSERT_FALSE(result.glyphs.empty());
            EXPECT_EQ(result.glyphs[0].y1, c.firstTop) << static_cast<int>(c.state);
        }
    }
}

TEST(MS4TextLayout, LargePictogramLeavesRoomForOneLineOnly)
{
    Input input;
    input.state = MS4State::MS4LP1Text;
    input.text[0] = std::string("A");
    const Font small = testFont(10, 28); // 28 + 90 + 10 = 128 fits exactly
    Result result = layout(input, small);
    EXPECT_TRUE(result.fit);
    ASSERT_EQ(result.glyphs.size(), 1u);
    // The single line runs from 130 to 158, its 28-pixel height.
    EXPECT_EQ(result.glyphs[0].y1, 130);
    EXPECT_EQ(result.glyphs[0].y2, 158);
    // text[1] is set while text[0] keeps its A, so the second line adds to the first one.
    input.text[1] = std::string(" ");
    EXPECT_FALSE(layout(input, small).fit) << "a second line of one space is too big";
}

TEST(MS4TextLayout, LineCountAndLanterns)
{
    Input input;
    input.state = MS4State::MS4AllText;
    input.text = {"A", "B", "C"};
    Result result = layout(input, testFont());
    EXPECT_EQ(result.lineCount, 3);
    EXPECT_FALSE(result.lanternsSwitchedOff);
    // Blank here covers spaces, a tab (which has no glyph in this font) and empty strings.
    // lineCount is fed back from the previous result, and the unchanged 3 checks that.
    input.text = {" ", "\t", "", "", "", ""};
    input.lineCount = result.lineCount;
    result = layout(input, testFont());
    EXPECT_EQ(result.lineCount, 3) << "all blank keeps the count";
    EXPECT_TRUE(result.lanternsSwitchedOff);

    // The lantern room: a line wider than 192 - 2 x 10 with the lanterns on, even in MS4LP.
    input = Input{};
    input.state = MS4State::MS4LP;
    input.lanternsOn = true;
    input.text[0] = std::string("A");
    // The limit is 192 - 2 x 10 = 172. A 173-wide line crosses it only with the lanterns on, and
    // with them off the third argument false changes nothing.
    EXPECT_FALSE(layout(input, testFont(173)).fit);
    EXPECT_TRUE(layout(input, testFont(172)).fit);
    input.lanternsOn = false;
    EXPECT_TRUE(layout(input, testFont(173)).fit);
    EXPECT_TRUE(layout(input, testFont(173), false).fit);
}

} // namespace
