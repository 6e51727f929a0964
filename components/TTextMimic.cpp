#include "components/TTextMimic.h"

using namespace mimicColour;

void TTextMimic::setLayout(int &member, int value, bool accepted)
{
    if (!accepted)
        return;
    member = value;
    SetsMinSize();
}

void TTextMimic::SetCharsPerLine(int value)
{
    if (value < 1 || value > TDotMatrixText::maxCharsPerLine)
        return;
    storeCharsPerLine(value);
    SetsMinSize();
}

void TTextMimic::SetCharLines(int value)
{
    setLayout(m_text.CharLines, value, value >= 1 && value <= TDotMatrixText::maxLines);
}
void TTextMimic::SetCellWidth(int value)
{
    setLayout(m_text.CellWidth, value, value >= 1);
}
void TTextMimic::SetCellHeight(int value)
{
    setLayout(m_text.CellHeight, value, value >= 1);
}
void TTextMimic::SetCellHSpacing(int value)
{
    setLayout(m_text.CellHSpacing, value, value >= 0);
}
void TTextMimic::SetCellVSpacing(int value)
{
    setLayout(m_text.CellVSpacing, value, value >= 0);
}
void TTextMimic::SetCharGap(int value)
{
    setLayout(m_text.CharGap, value, value >= 0);
}
void TTextMimic::SetLineGap(int value)
{
    setLayout(m_text.LineGap, value, value >= 0);
}
void TTextMimic::SetMessageHMargin(int value)
{
    setLayout(m_messageHMargin, value, acceptsMessageMargin(true, value));
}
void TTextMimic::SetMessageVMargin(int value)
{
    setLayout(m_messageVMargin, value, acceptsMessageMargin(false, value));
}

void TTextMimic::SetCharStyle(csStyle style)
{
    m_text.Style = style;
    SetsMinSize();
}

void TTextMimic::SetLuminanceLevel(int level)
{
    if (validLuminance(level))
        m_text.LuminanceLevel = level;
}

void TTextMimic::SetLanternHMargin(int value)
{
    if (value >= 0)
        m_lanternHMargin = value;
}

void TTextMimic::SetLanternVMargin(int value)
{
    if (value >= 0)
        m_lanternVMargin = value;
}

void TTextMimic::switchLanterns(bool on)
{
    m_lanternsOn = on;
    if (on) {
        startFlashing();
        return;
    }
    stopFlashing();
    Paint();
}

bool TTextMimic::changeLanternInterval(int interval, bool restart)
{
    if (interval < lowestInterval)
        return false;
    m_lanternInterval = interval;
    if (restart)
        startFlashing();
    return true;
}

void TTextMimic::drawSwitchedLanterns(TColor unlit)
{
    DrawCornerLanterns(m_minSize, m_lanternDiameter, m_lanternHMargin, m_lanternVMargin, m_lanternsOn,
                       litLanternColour(), unlit);
}

QSize TTextMimic::textMinSize() const
{
    return m_text.textAreaSize() + QSize(2 * m_messageHMargin, 2 * m_messageVMargin);
}

void TTextMimic::enforceDefaultSize(QSize defaultSize)
{
    if (width() <= defaultSize.width() || height() <= defaultSize.height())
        resize(defaultSize);
}

QRect TTextMimic::messageRect() const
{
    const int W = width();
    const int H = height();
    const int minW = m_minSize.width();
    const int minH = m_minSize.height();
    const int left = W * (m_messageHMargin + 1) / minW;
    const int top = H * (m_messageVMargin + 1) / minH;
    return QRect(left, top, W - W * m_messageHMargin / minW - left, H - H * m_messageVMargin / minH - top);
}

TColor TTextMimic::litLanternColour() const
{
    return addSaturated(signAmber, luminanceStep(m_text.LuminanceLevel, m_text.DimBright));
}
