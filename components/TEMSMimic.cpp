#include "components/TEMSMimic.h"

#include <QPainter>

using namespace mimicColour;

TEMSMimic::TEMSMimic(QWidget *parent) : TTextMimic(parent) {}

void TEMSMimic::SetLine(int index, const std::string &text)
{
    const bool tooLong = static_cast<int>(text.size()) > m_text.CharsPerLine + 1;
    m_text.storeLine(index, tooLong ? std::string() : text);
    CreateMessageBuffer();
    Paint();
}

void TEMSMimic::Clear()
{
    m_text.clear();
    CreateMessageBuffer();
    Paint();
}

void TEMSMimic::SetBoardColor(TColor colour)
{
    m_boardColor = colour;
    SetsMinSize();
}

void TEMSMimic::SetCharColor(TColor colour)
{
    m_text.CharColor = colour;
    CreateMessageBuffer();
    Paint();
}

void TEMSMimic::SetLanternsOn(bool on)
{
    switchLanterns(on);
}

// A new interval also stops the timer of lanterns that are off.
void TEMSMimic::SetLanternInterval(int interval)
{
    if (changeLanternInterval(interval, false))
        switchLanterns(m_lanternsOn);
}

QSize TEMSMimic::computedMinSize() const
{
    return m_text.textAreaSize() + QSize(2 * m_messageHMargin, 2 * m_messageVMargin);
}

void TEMSMimic::SetsMinSize()
{
    if (!m_offlineUpdate)
        GraphicUpdate();
}

void TEMSMimic::GraphicUpdate()
{
    m_minSize = computedMinSize();
    if (windowCreated())
        setMinimumSize(m_minSize);
    setClientSize(m_minSize);
    CreateMessageBuffer();
    Paint();
}

void TEMSMimic::CreateMessageBuffer()
{
    const QSize size = m_minSize - QSize(2 * m_messageHMargin, 2 * m_messageVMargin);
    if (size.isEmpty())
        return;
    if (m_message.size() != size)
        m_message = QImage(size, QImage::Format_RGB32);
    m_message.fill(toQColor(m_text.Style == csStyle::csSolid ? m_boardColor : clBlack));
    m_text.PaintMessage(m_message);
}

QRect TEMSMimic::messageRect() const
{
    const int W = width();
    const int H = height();
    const int minW = m_minSize.width();
    const int minH = m_minSize.height();
    return QRect(QPoint(W * (m_messageHMargin + 1) / minW, H * (m_messageVMargin + 1) / minH),
                 QPoint(W - W * m_messageHMargin / minW - 1, H - H * m_messageVMargin / minH - 1));
}

void TEMSMimic::DrawContent()
{
    if (m_message.isNull())
        return;
    QPainter p(&m_canvas);
    p.drawImage(messageRect(), m_message);
}

void TEMSMimic::DrawLanterns()
{
    DrawCornerLanterns(m_minSize, m_lanternDiameter, m_lanternHMargin, m_lanternVMargin, m_lanternsOn,
                       addSaturated(signAmber, luminanceStep(m_text.LuminanceLevel, m_text.DimBright)),
                       clGray);
}

QSize TEMSMimic::keepShape(QSize client) const
{
    return keepRatio(computedMinSize(), client);
}

void TEMSMimic::CreateWnd()
{
    if (width() <= defaultWidth || height() <= defaultHeight)
        resize(defaultWidth, defaultHeight);
    CreateMessageBuffer();
    TMimicFrame::CreateWnd();
}
