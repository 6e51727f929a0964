#include "components/TEMIMimic.h"

#include <QPainter>
#include <QString>

using namespace mimicColour;

namespace {

// Design units.
constexpr int lanternDiameter = 10;
constexpr int amberFromSide = 10;
constexpr int redFromSide = 22;
constexpr int lanternFromEdge = 10;
constexpr int aspectMargin = 25;

struct EMILantern {
    bool right;
    bool bottom;
    bool red;
    // Lit in the flash phase `litPhase` while the lanterns are in that colour's state.
    bool litPhase;
};
// Drawn in this order.
constexpr EMILantern lanterns[] = {
    {false, false, false, true}, {false, false, true, false}, {true, false, false, true},
    {true, false, true, true},   {true, true, false, false},  {true, true, true, true},
    {false, true, false, false}, {false, true, true, false},
};

} // namespace

TEMIMimic::TEMIMimic(QWidget *parent) : TMimicFrame(parent) {}

bool TEMIMimic::SetAspect(const std::string &mnemonic, LanternState lanternState, std::string &message)
{
    const QImage *found = TBitmapLookup::pick(m_aspectLookup, mnemonic, "aspect", message);
    if (!found)
        return false;
    m_lanterns = lanternState;
    showSequencedPicture(found);
    return true;
}

void TEMIMimic::showSequencedPicture(const QImage *picture)
{
    m_shown = picture;
    Paint();
}

void TEMIMimic::SetBitmap(const QImage &bitmap)
{
    m_ownBitmap = bitmap;
    m_shown = &m_ownBitmap;
    Paint();
}

void TEMIMimic::DrawLanterns()
{
    const int a = width() / designWidth;
    const int b = height() / designHeight;
    const int W = width();
    const int H = height();
    for (const auto &lantern : lanterns) {
        const int fromSide = lantern.red ? redFromSide : amberFromSide;
        const int x1 = lantern.right ? W - (fromSide + lanternDiameter) * a : fromSide * a;
        const int y1 = lantern.bottom ? H - (lanternFromEdge + lanternDiameter) * b : lanternFromEdge * b;
        const LanternState colourState = lantern.red ? lsRed : lsAmber;
        const bool lit = m_lanterns == colourState && flashPhase() == lantern.litPhase;
        const TColor colour = lantern.red ? (lit ? clRed : clMaroon) : (lit ? clYellow : clOlive);
        DrawLantern(x1, x1 + lanternDiameter * a, y1, y1 + lanternDiameter * b, colour);
    }
}

QRect TEMIMimic::aspectRect() const
{
    const int a = width() / designWidth;
    const int b = height() / designHeight;
    return QRect(QPoint(aspectMargin * a, aspectMargin * b),
                 QPoint(width() - aspectMargin * a - 1, height() - aspectMargin * b - 1));
}

void TEMIMimic::DrawContent()
{
    if (m_shown->isNull())
        return;
    QPainter p(&m_canvas);
    p.drawImage(aspectRect(), *m_shown);
}

QSize TEMIMimic::keepShape(QSize client) const
{
    if (client.width() < client.height())
        return QSize(client.height() * designWidth / designHeight, client.height());
    return QSize(client.width(), client.width() * designHeight / designWidth);
}

void TEMIMimic::CreateWnd()
{
    if (width() == 0 || height() == 0)
        resize(designSize());
    TMimicFrame::CreateWnd();
}
