#include "components/TEMSMimic.h"

#include <QPainter>

using namespace mimicColour;

TEMSMimic::TEMSMimic(QWidget *parent) : TTextMimic(parent)
{
    m_minSize = QSize(defaultWidth, defaultHeight);
}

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

void TEMSMimic::SetsMinSize()
{
    if (!m_offlineUpdate)
        GraphicUpdate();
}

void TEMSMimic::GraphicUpdate()
{
    m_minSize = textMinSize();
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

void TEMSMimic::DrawContent()
{
    if (m_message.isNull())
        return;
    QPainter p(&m_canvas);
    p.drawImage(messageRect(), m_message);
}

void TEMSMimic::DrawLanterns()
{
    drawSwitchedLanterns(clGray);
}

QSize TEMSMimic::keepShape(QSize client) const
{
    return keepRatio(textMinSize(), client);
}

void TEMSMimic::CreateWnd()
{
    enforceDefaultSize(QSize(defaultWidth, defaultHeight));
    CreateMessageBuffer();
    TMimicFrame::CreateWnd();
}
