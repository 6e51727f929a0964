#include "components/TVMSMimic.h"

#include <QPainter>

#include <cctype>
#include <string>

using namespace mimicColour;

namespace {

constexpr char escapeStart = '#';
constexpr char hashStandIn = '?';

int hexDigit(char c)
{
    static const std::string digits = "0123456789abcdef";
    const auto at = digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

} // namespace

TVMSMimic::TVMSMimic(QWidget *parent) : TTextMimic(parent)
{
    m_minSize = QSize(defaultWidth, defaultHeight);
    m_messageHMargin = 60;
    m_messageVMargin = 60;
    m_text.CharsPerLine = 7;
    m_text.CharLines = 1;
    m_text.CellWidth = 1;
    m_text.CellHeight = 1;
}

bool TVMSMimic::PreProcessLine(const std::string &raw, std::string &prepared, int charsPerLine)
{
    enum { plain, firstDigit, secondDigit } state = plain;
    bool ok = true;
    int code = 0;
    std::string decoded;
    for (char c : raw) {
        switch (state) {
        case plain:
            if (c == escapeStart)
                state = firstDigit;
            else if (c == hashStandIn)
                decoded += escapeStart;
            else if (c != '\n' && c != '\r')
                decoded += c;
            break;
        case firstDigit:
            ok = ok && hexDigit(c) >= 0;
            code = std::max(0, hexDigit(c)) << 4;
            state = secondDigit;
            break;
        case secondDigit:
            ok = ok && hexDigit(c) >= 0;
            decoded += static_cast<char>(code | std::max(0, hexDigit(c)));
            state = plain;
            break;
        }
    }
    const bool fits = TDotMatrixText::fitAndCentre(decoded, prepared, charsPerLine);
    return ok && fits;
}

void TVMSMimic::SetLine(int index, const std::string &text)
{
    std::string prepared;
    if (PreProcessLine(text, prepared, m_text.CharsPerLine) && index >= 0 && index < m_text.CharLines)
        m_text.setCodes(index, prepared);
    rebuild();
}

void TVMSMimic::Clear()
{
    m_text.clear();
    rebuild();
}

void TVMSMimic::rebuild()
{
    CreateMessageBuffer();
    Paint();
}

void TVMSMimic::SetCharColor(TColor colour)
{
    m_text.CharColor = colour;
    rebuild();
}

void TVMSMimic::SetBoardColor(TColor colour)
{
    m_boardColor = colour;
    rebuild();
}

// The board lies inside the message margins, so each margin keeps to its side of the other.
bool TVMSMimic::acceptsMessageMargin(bool horizontal, int value) const
{
    return value >= 0 && value >= (horizontal ? m_boardHMargin : m_boardVMargin);
}

void TVMSMimic::SetBoardHMargin(int value)
{
    if (value <= m_messageHMargin) {
        m_boardHMargin = value;
        SetsMinSize();
    }
}

void TVMSMimic::SetBoardVMargin(int value)
{
    if (value <= m_messageVMargin) {
        m_boardVMargin = value;
        SetsMinSize();
    }
}

void TVMSMimic::SetBorderHSize(int value)
{
    m_borderHSize = value;
    SetsMinSize();
}

void TVMSMimic::SetBorderVSize(int value)
{
    m_borderVSize = value;
    SetsMinSize();
}

void TVMSMimic::SetBorderColor(TColor colour)
{
    m_borderColor = colour;
    Paint();
}

void TVMSMimic::SetBackgroundColor(TColor colour)
{
    m_backgroundColor = colour;
    Paint();
}

void TVMSMimic::SetLanternsOn(bool on)
{
    switchLanterns(on);
}

void TVMSMimic::SetLanternInterval(int interval)
{
    changeLanternInterval(interval, m_lanternsOn);
}

void TVMSMimic::takeMinSize(QSize size)
{
    m_minSize = size;
    if (windowCreated())
        setMinimumSize(m_minSize);
    setClientSize(m_minSize);
    rebuild();
}

void TVMSMimic::SetsMinSize()
{
    if (!m_offlineUpdate)
        takeMinSize(textMinSize());
}

void TVMSMimic::GraphicUpdate()
{
    takeMinSize(m_text.gapPerCharacterSize(m_text.CharsPerLine, m_text.Style == csStyle::csMatrix) +
                QSize(2 * m_messageHMargin, 2 * m_messageVMargin));
}

void TVMSMimic::CreateMessageBuffer()
{
    const QSize size = m_minSize - QSize(2 * m_messageHMargin, 2 * m_messageVMargin);
    if (size.isEmpty()) {
        m_message = QImage();
        return;
    }
    if (m_message.size() != size)
        m_message = QImage(size, QImage::Format_RGB32);
    m_message.fill(toQColor(m_boardColor));
    // Only the lit dots, in the character colour itself.
    m_text.paintDots(m_message, toRgb(m_text.CharColor), nullptr);
}

int TVMSMimic::cornerRadius() const
{
    return width() * cornerConstant / m_minSize.width();
}

QRect TVMSMimic::boardRect() const
{
    const int BW = width(), BH = height(), MW = m_minSize.width(), MH = m_minSize.height();
    const int left = BW * (m_boardHMargin + 1) / MW;
    const int top = BH * (m_boardVMargin + 1) / MH;
    return QRect(left, top, BW - BW * m_boardHMargin / MW - left, BH - BH * m_boardVMargin / MH - top);
}

QRect TVMSMimic::borderRect() const
{
    const QRect board = boardRect();
    const int sh = width() * m_borderHSize / m_minSize.width();
    const int sv = height() * m_borderVSize / m_minSize.height();
    const int xb = board.left() >= sh ? board.left() - sh : 0;
    const int yb = board.top() >= sv ? board.top() - sv : 0;
    return QRect(xb, yb, width() - 2 * xb, height() - 2 * yb);
}

void TVMSMimic::DrawContent()
{
    const qreal r = cornerRadius() / 2.0;
    QPainter p(&m_canvas);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(m_borderColor));
    p.drawRoundedRect(borderRect(), r, r);
    p.setBrush(toQColor(m_boardColor));
    p.drawRoundedRect(boardRect(), r, r);
    if (!m_message.isNull())
        p.drawImage(messageRect(), m_message);
}

void TVMSMimic::DrawLanterns()
{
    drawSwitchedLanterns(clOlive);
}

QSize TVMSMimic::keepShape(QSize client) const
{
    return keepRatio(textMinSize(), client);
}

void TVMSMimic::CreateWnd()
{
    enforceDefaultSize(QSize(defaultWidth, defaultHeight));
    TMimicFrame::CreateWnd();
}
