#pragma once
#include "components/MimicColours.h"
#include "components/TBS4730LookUp.h"

#include <QImage>
#include <QSize>

#include <array>
#include <string>

// The text of the dot-matrix signs: a store of up to 4 lines of 18 character codes, each character
// 5 x 7 dots shaped by the BS4730 character map, and the renderer that sets the dots into the
// unscaled message bitmap. The text pictures hold one each.
class TDotMatrixText {
public:
    enum class CharStyle { csMatrix, csSolid };

    static constexpr int maxLines = 4;
    static constexpr int maxCharsPerLine = 18;

    // Drops CR and LF, refuses a line longer than charsPerLine (one trailing space is allowed over)
    // and centres it, an odd surplus space going to the right.
    static bool PreProcessLine(const std::string &raw, std::string &prepared, int charsPerLine);
    // The length rule and the centring alone, on a line already freed of control characters.
    static bool fitAndCentre(std::string line, std::string &prepared, int charsPerLine);

    // Stores a prepared line under the line store rule: a refused line, or an index outside the
    // shown lines, clears that line's fit, and an unfit message is blanked whole.
    void storeLine(int index, const std::string &text);
    // Blanks every line and marks every line fitting; GetFit keeps what the last line left.
    void clear();
    // Stores a prepared line's codes from column 0 (the variable message sign keeps no fit flags).
    void setCodes(int index, const std::string &prepared);
    bool GetFit() const { return m_fit; }
    int code(int line, int position) const { return m_codes[line][position]; }

    // The size of the text at its unscaled size.
    QSize textAreaSize() const;
    // The same counting one character gap per character and one line gap per line, for
    // `charsPerLine` columns and the given style.
    QSize gapPerCharacterSize(int charsPerLine, bool matrix) const;
    // Sets every dot of the shown lines into the bitmap (pixels outside it are left).
    void PaintMessage(QImage &bitmap) const;
    // The same with the dot colours given; without an unlit colour only lit dots are drawn.
    void paintDots(QImage &bitmap, QRgb lit, const QRgb *unlit) const;
    // The colour of a lit dot: CharColor plus the luminance step, each channel held at 255.
    mimicColour::TColor litColour() const;

    int CharsPerLine = maxCharsPerLine;
    int CharLines = maxLines;
    int CellWidth = 2;
    int CellHeight = 2;
    int CellHSpacing = 1;
    int CellVSpacing = 1;
    int CharGap = 4;
    int LineGap = 4;
    CharStyle Style = CharStyle::csMatrix;
    mimicColour::TColor CharColor = mimicColour::signAmber;
    int LuminanceLevel = mimicColour::luminanceDefault;
    mimicColour::DimBright DimBright = mimicColour::DimBright::dbBright;
    const TBS4730LookUp *BS4730Lookup = nullptr;

private:
    std::array<std::array<unsigned char, maxCharsPerLine>, maxLines> m_codes{};
    std::array<bool, maxLines> m_lineFit{true, true, true, true};
    bool m_fit = true;
};
