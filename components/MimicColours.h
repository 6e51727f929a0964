#pragma once
#include <QColor>

#include <algorithm>
#include <cstdint>

// Colours of the sign pictures in the 0x00BBGGRR form that the sign settings use, and the
// luminance step that brightens a lit dot or lantern.
namespace mimicColour {

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clOlive = 0x008080;
constexpr TColor clBtnFace = 0xF0F0F0;
// Red and green 159, blue 0: the amber of the dots and of the text signs' lanterns.
constexpr TColor signAmber = 40863;

constexpr int luminanceDefault = 255;
constexpr int luminanceMin = 1;
constexpr int luminanceMax = 15;
constexpr int luminanceDimLevel = 2;
constexpr TColor luminanceUnit = 0x0606;

enum class DimBright { dbDim, dbBright };

inline bool validLuminance(int level)
{
    return (level >= luminanceMin && level <= luminanceMax) || level == luminanceDefault;
}

// The step of a luminance level; 255 means the sign's own dim or bright level.
inline TColor luminanceStep(int level, DimBright dimBright)
{
    if (level == luminanceDefault)
        level = dimBright == DimBright::dbBright ? luminanceMax : luminanceDimLevel;
    return static_cast<TColor>(level) * luminanceUnit;
}

// Adds the step channel by channel; each channel stops at 255 instead of carrying into the next.
inline TColor addSaturated(TColor colour, TColor step)
{
    TColor result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const TColor sum = ((colour >> shift) & 0xFF) + ((step >> shift) & 0xFF);
        result |= std::min<TColor>(sum, 0xFF) << shift;
    }
    return result;
}

inline QColor toQColor(TColor colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

inline QRgb toRgb(TColor colour)
{
    return toQColor(colour).rgb();
}

} // namespace mimicColour
