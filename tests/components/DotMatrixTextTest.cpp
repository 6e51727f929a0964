// Preparing, storing and drawing the lines of the dot-matrix signs.
#include "components/TDotMatrixText.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

using namespace mimicColour;

TEST(DotMatrixText, PreparesLinesByLengthAndCentres)
{
    // Lines are laid out 18 characters wide. Spare width is split with the odd space on the right:
    // "ABC" leaves 15 spare, 7 before and 8 after. Line breaks are removed, and a rejected line
    // leaves `prepared` empty.
    const struct {
        std::string raw;
        bool accepted;
        std::string prepared;
    } cases[] = {
        {"ABC", true, std::string(7, ' ') + "ABC" + std::string(8, ' ')},
        {std::string(18, 'A') + " ", true, std::string(18, 'A')},
        {std::string(19, 'A'), false, ""},
        {std::string(18, 'A') + "\r\n", true, std::string(18, 'A')},
        {std::string(20, ' '), false, ""},
        {"", true, std::string(18, ' ')},
        {"A\nB", true, std::string(8, ' ') + "AB" + std::string(8, ' ')},
    };
    for (const auto &c : cases) {
        // Starting from "old" shows that a rejected line overwrites the output rather than leaving
        // it alone.
        std::string prepared = "old";
        EXPECT_EQ(TDotMatrixText::PreProcessLine(c.raw, prepared, 18), c.accepted) << c.raw;
        EXPECT_EQ(prepared, c.prepared) << c.raw;
    }
}

TEST(DotMatrixText, OneRefusedLineBlanksTheMessageUntilItIsSetAgain)
{
    TDotMatrixText text;
    // Three lines, so valid indices are 0 to 2.
    text.CharLines = 3;
    text.storeLine(0, "HELLO");
    text.storeLine(1, std::string(19, 'X'));
    EXPECT_FALSE(text.GetFit());
    EXPECT_EQ(text.code(0, 6), 0);
    text.storeLine(2, "MORE");
    EXPECT_FALSE(text.GetFit()) << "still blank after another line";
    EXPECT_EQ(text.code(2, 7), 0);
    text.storeLine(1, "FITS");
    EXPECT_TRUE(text.GetFit());
    // "FITS" centred in 18 leaves 7 spaces before it, so position 7 holds its first letter.
    EXPECT_EQ(text.code(1, 7), 'F');
    text.storeLine(3, "AT CHARLINES");
    EXPECT_FALSE(text.GetFit()) << "a line index equal to CharLines does not fit";
    text.clear();
    EXPECT_FALSE(text.GetFit()) << "clearing leaves the fit as the last line left it";
    text.storeLine(0, "FITS");
    EXPECT_TRUE(text.GetFit());
    text.storeLine(7, "NO FLAG");
    EXPECT_FALSE(text.GetFit());
}

TEST(DotMatrixText, LitColourAddsTheLuminanceStepPerChannel)
{
    // For bright, levels 15 and 255 give the same colour. For dim, levels 1 and 255 differ.
    const struct {
        TColor base;
        int level;
        DimBright dimBright;
        TColor lit;
    } cases[] = {
        {signAmber, 15, DimBright::dbBright, 0x00F9F9},
        {signAmber, 255, DimBright::dbBright, 0x00F9F9},
        {signAmber, 255, DimBright::dbDim, 0x00ABAB},
        {signAmber, 1, DimBright::dbDim, 0x00A5A5},
        // A channel that would pass 255 stops there instead of carrying into the next one.
        {0x0000C8, 15, DimBright::dbBright, 0x005AFF},
        {0x00FFFF, 15, DimBright::dbBright, 0x00FFFF},
    };
    for (const auto &c : cases) {
        TDotMatrixText text;
        text.CharColor = c.base;
        text.LuminanceLevel = c.level;
        text.DimBright = c.dimBright;
        EXPECT_EQ(text.litColour(), c.lit) << std::hex << c.base << " level " << std::dec << c.level;
    }
}

TEST(DotMatrixText, DotsCoverOneMorePixelThanTheCell)
{
    TBS4730LookUp map;
    // Each character owns 35 map entries, at code * 35 + row * 5 + column. These two set the first
    // two dots of the top row of 'I'.
    map.BS4730Map['I' * 35 + 0 * 5 + 0] = 1;
    map.BS4730Map['I' * 35 + 0 * 5 + 1] = 1;
    const struct {
        int hSpacing;
        std::vector<int> litColumns; // of row 0, x 0..8
    } cases[] = {{1, {1, 1, 1, 1, 1, 1, 0, 0, 0}}, {2, {1, 1, 1, 0, 1, 1, 1, 0, 0}}};
    for (const auto &c : cases) {
        TDotMatrixText text;
        text.BS4730Lookup = &map;
        text.CharsPerLine = 1;
        text.CharLines = 1;
        text.CellHSpacing = c.hSpacing;
        text.storeLine(0, "I");
        QImage bitmap(text.textAreaSize(), QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        text.PaintMessage(bitmap);
        for (int x = 0; x < 9; ++x) {
            const QColor pixel(bitmap.pixel(x, 0));
            // An unlit dot is grey when x falls within the first 3 pixels of its pitch, and black
            // in the spacing between dots.
            const QColor expected = c.litColumns[x]               ? toQColor(text.litColour())
                                    : (x % (2 + c.hSpacing)) <= 2 ? toQColor(clGray)
                                                                  : QColor(Qt::black);
            EXPECT_EQ(pixel, expected) << "spacing " << c.hSpacing << " x " << x;
        }
    }
}

TEST(DotMatrixText, WithoutACharacterMapEveryDotIsGrey)
{
    TDotMatrixText text;
    text.storeLine(0, "ABC");
    QImage bitmap(text.textAreaSize(), QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    text.PaintMessage(bitmap);
    // Without a lookup no dot can be lit, so every dot, including those under "ABC", is drawn
    // grey.
    EXPECT_EQ(QColor(bitmap.pixel(21 * 3, 0)), toQColor(clGray));
    EXPECT_EQ(QColor(bitmap.pixel(0, 0)), toQColor(clGray));
    EXPECT_EQ(text.textAreaSize(), QSize(338, 96));
}

} // namespace
