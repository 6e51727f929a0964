#include "components/TMS3Mimic.h"

#include <QPainter>
#include <QString>

using namespace mimicColour;

namespace {

constexpr int lanternRowGap = 5;
// Width over height of the aspect picture.
constexpr double aspectProportion = 15.0 / 13.0;

} // namespace

TMS3Mimic::TMS3Mimic(QWidget *parent) : TTextMimic(parent)
{
    m_minSize = QSize(defaultWidth, defaultHeight);
    m_lanternHMargin = 5;
    m_lanternVMargin = 5;
    m_messageHMargin = 25;
    m_messageVMargin = 45;
    m_text.CharsPerLine = m_charsPerLine;
    m_text.CharLines = 2;
    m_text.CellWidth = 1;
    m_text.CellHeight = 1;
    m_text.CharGap = 1;
    m_text.LineGap = 1;
}

void TMS3Mimic::storeFormValues(int gap)
{
    SetLanternDiameter(15);
    SetLanternHMargin(5);
    SetLanternVMargin(5);
    SetLanternInterval(400);
    SetLuminanceLevel(255);
    SetDimBright(DimBright::dbBright);
    SetMessageHMargin(25);
    SetMessageVMargin(45);
    SetCharColor(signAmber);
    SetLineGap(gap);
    SetCharGap(gap);
    SetCharsPerLine(18);
    SetCharLines(3);
    SetCellHSpacing(2);
    SetCellVSpacing(2);
    SetCellWidth(2);
    SetCellHeight(2);
}

void TMS3Mimic::SetLine(int index, const std::string &text)
{
    m_text.storeLine(index, text);
    CreateMessageBuffer();
    Paint();
}

void TMS3Mimic::Clear()
{
    m_text.clear();
    CreateMessageBuffer();
    Paint();
}

bool TMS3Mimic::SetAspect(const std::string &mnemonic, std::string &message)
{
    const QImage *found = TBitmapLookup::pick(m_aspectLookup, mnemonic, "aspect", message);
    if (!found)
        return false;
    m_shownAspect = found;
    return true;
}

void TMS3Mimic::SetBitmap(const QImage &bitmap)
{
    m_ownAspect = bitmap;
    m_shownAspect = &m_ownAspect;
    Paint();
}

void TMS3Mimic::SetMS3State(MS3State display)
{
    m_display = display;
    CreateMessageBuffer();
    UpdateMS3();
}

void TMS3Mimic::SetLanternState(MS3LanternState lanterns)
{
    m_lanterns = lanterns;
    UpdateMS3();
}

void TMS3Mimic::SetLanternInterval(int interval)
{
    changeLanternInterval(interval, m_lanterns != lsMS3Off);
}

void TMS3Mimic::SetBoardColor(TColor colour)
{
    m_boardColor = colour;
    SetsMinSize();
}

// One character gap per character and one line gap per line.
QSize TMS3Mimic::ms3MinSize(bool matrix) const
{
    return m_text.gapPerCharacterSize(m_charsPerLine, matrix) +
           QSize(2 * m_messageHMargin, 2 * m_messageVMargin);
}

int TMS3Mimic::textWidth() const
{
    return m_text.gapPerCharacterSize(columnsBesideAspect, m_text.Style == csStyle::csMatrix).width();
}

void TMS3Mimic::SetsMinSize()
{
    if (m_offlineUpdate)
        return;
    m_minSize = ms3MinSize(m_text.Style == csStyle::csMatrix);
    if (windowCreated())
        setMinimumSize(m_minSize);
    setClientSize(m_minSize);
    m_aspectAreaWidth = static_cast<int>((m_minSize.height() - 2 * m_messageVMargin) * aspectProportion +
                                         2 * m_messageHMargin);
    CreateMessageBuffer();
    UpdateMS3();
}

void TMS3Mimic::GraphicUpdate()
{
    m_minSize = ms3MinSize(true);
    if (windowCreated())
        setMinimumSize(m_minSize);
    setClientSize(m_minSize);
    UpdateMS3();
}

void TMS3Mimic::UpdateMS3()
{
    switch (m_display) {
    case MS3AllText:
        m_text.CharsPerLine = m_charsPerLine;
        m_leftPair = true;
        m_aspectLanterns = false;
        m_rightLanterns = true;
        break;
    case MS3Off:
        break;
    case MS3PartEMI:
        m_text.CharsPerLine = columnsBesideAspect;
        m_leftPair = false;
        m_aspectLanterns = true;
        m_rightLanterns = true;
        break;
    case MS3Both:
        m_text.CharsPerLine = columnsBesideAspect;
        m_aspectLanterns = true;
        m_rightLanterns = true;
        break;
    }
    Paint();
}

void TMS3Mimic::CreateMessageBuffer()
{
    const bool besideAspect = m_display == MS3PartEMI || m_display == MS3Both;
    int baseWidth = m_minSize.width();
    if (besideAspect) {
        m_text.CharsPerLine = columnsBesideAspect;
        m_textInset = (m_minSize.width() - m_aspectAreaWidth - textWidth()) / 2;
        baseWidth -= m_aspectAreaWidth;
    } else {
        m_text.CharsPerLine = m_charsPerLine;
        m_textInset = m_messageHMargin;
    }
    const QSize size(baseWidth - 2 * m_textInset, m_minSize.height() - 2 * m_messageVMargin);
    if (size.isEmpty()) {
        m_message = QImage();
        return;
    }
    if (m_message.size() != size)
        m_message = QImage(size, QImage::Format_RGB32);
    m_message.fill(toQColor(m_boardColor));
    m_text.PaintMessage(m_message);
}

QRect TMS3Mimic::messageRect() const
{
    const int BW = width();
    const int BH = height();
    const int minW = m_minSize.width();
    const int minH = m_minSize.height();
    const int top = BH * m_messageVMargin / minH;
    const int bottom = BH * (minH - m_messageVMargin) / minH;
    if (m_display == MS3PartEMI || m_display == MS3Both) {
        const int left = BW * (m_textInset + m_messageHMargin) / minW;
        return QRect(left, top, BW * textWidth() / minW, bottom - top);
    }
    const int left = BW * m_textInset / minW;
    return QRect(left, top, BW * (minW - m_textInset) / minW - left, bottom - top);
}

QRect TMS3Mimic::aspectRect() const
{
    const double sx = double(width()) / m_minSize.width();
    const double sy = double(height()) / m_minSize.height();
    const int left = static_cast<int>(width() - sx * m_aspectAreaWidth + sx * m_messageHMargin);
    const int right = static_cast<int>(width() - sx * m_messageHMargin);
    const int top = static_cast<int>(sy * m_messageVMargin);
    const int bottom = static_cast<int>(height() - sy * m_messageVMargin);
    return QRect(left, top, right - left, bottom - top);
}

void TMS3Mimic::DrawContent()
{
    QPainter p(&m_canvas);
    if (m_display == MS3PartEMI || m_display == MS3Both) {
        if (!m_shownAspect->isNull())
            p.drawImage(aspectRect(), *m_shownAspect);
    } else if (m_display != MS3AllText) {
        return;
    }
    if (!m_message.isNull())
        p.drawImage(messageRect(), m_message);
}

void TMS3Mimic::DrawLanterns()
{
    const double sx = double(width()) / m_minSize.width();
    const double sy = double(height()) / m_minSize.height();
    const int D = m_lanternDiameter;
    const int hm = m_lanternHMargin;
    const int vm = m_lanternVMargin;
    const int g = lanternRowGap;
    const int W = width();
    const int H = height();
    const double leftX = sx * hm;
    const double rightX = W - sx * (D + hm);
    const double aspectX = W - sx * m_aspectAreaWidth + sx * hm;
    const double topY = sy * vm;
    const double bottomY = H - sy * (D + vm);
    const double upperRedY = sy * (vm + g + D);
    const double lowerRedY = H - sy * (2 * D + vm + g);
    const bool on = flashPhase();
    const bool amber = m_lanterns == lsMS3Amber;
    const bool red = m_lanterns == lsMS3Red;
    const bool allText = m_display == MS3AllText;
    const struct {
        double x, y;
        bool isRed;
        bool lit;
    } lanterns[] = {
        {leftX, topY, false, amber && m_leftPair && allText && on},
        {leftX, bottomY, false, amber && m_leftPair && allText && !on},
        {rightX, topY, false, amber && m_rightLanterns && on},
        {rightX, bottomY, false, amber && m_rightLanterns && !on},
        {rightX, upperRedY, true, red && m_rightLanterns && !on},
        {rightX, lowerRedY, true, red && m_rightLanterns && !on},
        {aspectX, topY, false, amber && m_aspectLanterns && on},
        {aspectX, bottomY, false, amber && m_aspectLanterns && !on},
        {aspectX, upperRedY, true, red && m_aspectLanterns && on},
        {aspectX, lowerRedY, true, red && m_aspectLanterns && on},
    };
    for (const auto &lantern : lanterns) {
        const int x1 = static_cast<int>(lantern.x);
        const int y1 = static_cast<int>(lantern.y);
        const TColor colour = !lantern.lit ? clGray : lantern.isRed ? clRed : clYellow;
        DrawLantern(x1, static_cast<int>(x1 + sx * D), y1, static_cast<int>(y1 + sy * D), colour);
    }
}

QSize TMS3Mimic::keepShape(QSize client) const
{
    return keepRatio(ms3MinSize(m_text.Style == csStyle::csMatrix), client);
}

void TMS3Mimic::CreateWnd()
{
    enforceDefaultSize(QSize(defaultWidth, defaultHeight));
    TMimicFrame::CreateWnd();
}
