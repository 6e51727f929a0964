#pragma once
#include <array>
#include <string>
#include <vector>

// The glyph text layout of the MS4 signs as a pure function of the texts, the display state and
// the glyph font (plain C++, no Qt): where each glyph goes on the 192 x 128 face, how many lines
// count, and whether the text fits.
namespace ms4layout {

// The display states of the MS4 pictures, in their numbering.
enum class MS4State {
    MS4LP,
    MS4LP1Text,
    MS4LPA1Text,
    MS4SP1Text,
    MS4SP2Text,
    MS4SPA1Text,
    MS4SPA2Text,
    MS4Aspect,
    MS4A1Text,
    MS4A2Text,
    MS4AllText,
    MS4Test
};

constexpr int lineCountMax = 6;
constexpr int codes = 256;
constexpr int faceLeft = 30;
constexpr int faceTop = 30;
constexpr int faceWidth = 192;
constexpr int faceHeight = 128;
constexpr int largePictogramHeight = 90;
constexpr int smallPictogramHeight = 75;
constexpr int aspectHeight = 56;
constexpr int pictureToText = 10;
// The blank lower rows of every glyph line.
constexpr int blankRows = 3;

// What the layout reads of a glyph font; `present` false stands for no font at all.
struct Font {
    bool present = false;
    std::array<bool, codes> hasGlyph{};
    std::array<int, codes> width{};
    std::array<int, codes> height{};
    int AlphaAlpha = 4;
    int AlphaNumber = 8;
    int NumberNumber = 8;
    int OneOne = 5;
    int Word = 15;
};

struct Input {
    std::array<std::string, lineCountMax> text;
    MS4State state = MS4State::MS4AllText;
    int lineGap = 6;
    int hMargin = 30;
    bool lanternsOn = false;
    int lanternDiameter = 10;
    // The line count of the last layout; kept when every line is blank.
    int lineCount = 0;
};

struct Glyph {
    int code;
    int x1, y1, x2, y2; // the rectangle the glyph is stretched into
};

struct Result {
    bool fit = true;
    int lineCount = 0;
    std::vector<Glyph> glyphs; // empty unless the text fits
    // The lantern step found no glyph on any counted line of an all-text message.
    bool lanternsSwitchedOff = false;
    // The height of the counted lines as a block, each without its blank rows (lantern step).
    int blockHeight = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

bool isUndefined(const Font &font, int code);
// The gap before the glyph `current` that follows the glyph `previous`.
int getSpacing(const Font &font, int previous, int current);
Size measureLine(const Font &font, const std::string &line);
// The number of the last line that is not blank, or `previous` when every line is blank.
int lineCount(const std::array<std::string, lineCountMax> &text, int previous);

// The text step of a paint, and with `lanternStep` the lantern room check that follows it.
Result layout(const Input &input, const Font &font, bool lanternStep = true);

} // namespace ms4layout
