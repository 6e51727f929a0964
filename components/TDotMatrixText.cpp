#include "components/TDotMatrixText.h"

#include <algorithm>

using namespace mimicColour;

bool TDotMatrixText::PreProcessLine(const std::string &raw, std::string &prepared, int charsPerLine)
{
    std::string copy;
    for (char c : raw)
        if (c != '\n' && c != '\r')
            copy += c;
    return fitAndCentre(copy, prepared, charsPerLine);
}

bool TDotMatrixText::fitAndCentre(std::string line, std::string &prepared, int charsPerLine)
{
    const int n = static_cast<int>(line.size());
    if (n == charsPerLine + 1) {
        if (line.back() != ' ') {
            prepared.clear();
            return false;
        }
        line.pop_back();
    } else if (n > charsPerLine + 1) {
        prepared.clear();
        return false;
    }
    const int lead = (charsPerLine - static_cast<int>(line.size())) / 2;
    prepared = std::string(lead, ' ') + line;
    prepared.resize(charsPerLine, ' ');
    return true;
}

void TDotMatrixText::setCodes(int index, const std::string &prepared)
{
    if (index < 0 || index >= maxLines)
        return;
    for (size_t p = 0; p < prepared.size() && p < maxCharsPerLine; ++p)
        m_codes[index][p] = static_cast<unsigned char>(prepared[p]);
}

void TDotMatrixText::storeLine(int index, const std::string &text)
{
    std::string prepared;
    const bool accepted = PreProcessLine(text, prepared, CharsPerLine);
    const bool inRange = index >= 0 && index < CharLines;
    if (accepted && inRange) {
        setCodes(index, prepared);
        m_lineFit[index] = true;
    } else if (index >= 0 && index < maxLines) {
        m_lineFit[index] = false;
    }
    // An index with no fit flag of its own makes the message unfit too.
    m_fit = std::all_of(m_lineFit.begin(), m_lineFit.end(), [](bool fit) { return fit; }) &&
            (index >= 0 && index < maxLines);
    if (!m_fit)
        for (auto &line : m_codes)
            line.fill(0);
}

void TDotMatrixText::clear()
{
    for (auto &line : m_codes)
        line.fill(0);
    m_lineFit.fill(true);
}

QSize TDotMatrixText::textAreaSize() const
{
    const bool matrix = Style == CharStyle::csMatrix;
    const int hPitch = CellWidth + (matrix ? CellHSpacing : 0);
    const int vPitch = CellHeight + (matrix ? CellVSpacing : 0);
    return QSize(TBS4730LookUp::columns * CharsPerLine * hPitch + (CharsPerLine - 1) * CharGap,
                 TBS4730LookUp::rows * CharLines * vPitch + (CharLines - 1) * LineGap);
}

QSize TDotMatrixText::gapPerCharacterSize(int charsPerLine, bool matrix) const
{
    const int hPitch = CellWidth + (matrix ? CellHSpacing : 0);
    const int vPitch = CellHeight + (matrix ? CellVSpacing : 0);
    return QSize(charsPerLine * (TBS4730LookUp::columns * hPitch + CharGap),
                 CharLines * (TBS4730LookUp::rows * vPitch + LineGap));
}

TColor TDotMatrixText::litColour() const
{
    return addSaturated(CharColor, luminanceStep(LuminanceLevel, DimBright));
}

void TDotMatrixText::PaintMessage(QImage &bitmap) const
{
    const QRgb unlit = toRgb(clGray);
    paintDots(bitmap, toRgb(litColour()), &unlit);
}

void TDotMatrixText::paintDots(QImage &bitmap, QRgb lit, const QRgb *unlit) const
{
    const bool matrix = Style == CharStyle::csMatrix;
    const int hPitch = CellWidth + (matrix ? CellHSpacing : 0);
    const int vPitch = CellHeight + (matrix ? CellVSpacing : 0);
    const QRect bounds = bitmap.rect();
    for (int i = 0; i < CharLines; ++i)
        for (int p = 0; p < CharsPerLine; ++p) {
            const int c = m_codes[i][p];
            for (int r = 0; r < TBS4730LookUp::rows; ++r)
                for (int k = 0; k < TBS4730LookUp::columns; ++k) {
                    const bool on = BS4730Lookup && BS4730Lookup->dot(c, r, k);
                    if (!on && !unlit)
                        continue;
                    const int x0 = p * (hPitch * TBS4730LookUp::columns + CharGap) + k * hPitch;
                    const int y0 = i * (vPitch * TBS4730LookUp::rows + LineGap) + r * vPitch;
                    // A dot covers CellWidth + 1 by CellHeight + 1 pixels.
                    const QRect dot = QRect(x0, y0, CellWidth + 1, CellHeight + 1).intersected(bounds);
                    for (int y = dot.top(); y <= dot.bottom(); ++y) {
                        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
                        std::fill(line + dot.left(), line + dot.right() + 1, on ? lit : *unlit);
                    }
                }
        }
}
