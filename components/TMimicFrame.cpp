#include "components/TMimicFrame.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>

using namespace mimicColour;

namespace {
// Posted after a request for room: it arrives once the layout has answered the request.
const QEvent::Type roomAnswered = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

TMimicFrame::TMimicFrame(QWidget *parent) : QWidget(parent)
{
    m_font.setPixelSize(defaultFontPixels);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&m_flashTimer, &QTimer::timeout, this, &TMimicFrame::flashTimerTimeout);
}

void TMimicFrame::FlasherSynch()
{
    m_flashPhase = true;
    startFlashing();
    Paint();
}

void TMimicFrame::flashTick()
{
    m_flashPhase = !m_flashPhase;
    m_phaseSince = std::chrono::steady_clock::now();
    Paint();
}

void TMimicFrame::flashTimerTimeout()
{
    // The first tick after a picture was shown again may have come early to keep the rhythm.
    if (m_flashTimer.interval() != m_lanternInterval)
        m_flashTimer.setInterval(m_lanternInterval);
    flashTick();
}

void TMimicFrame::setFlashInterval(int interval)
{
    m_lanternInterval = interval;
    startFlashing();
}

void TMimicFrame::startFlashing()
{
    m_flashing = true;
    m_phaseSince = std::chrono::steady_clock::now();
    if (isVisible())
        m_flashTimer.start(m_lanternInterval);
    else
        m_flashTimer.stop();
}

void TMimicFrame::stopFlashing()
{
    m_flashing = false;
    m_flashTimer.stop();
}

void TMimicFrame::resumeFlashing()
{
    if (!m_flashing || m_flashTimer.isActive())
        return;
    // The ticks the hidden picture did not take: the phase turns once for each, and the next tick
    // comes when it would have come.
    const auto interval = std::chrono::milliseconds(std::max(m_lanternInterval, 1));
    const auto now = std::chrono::steady_clock::now();
    const auto missed = (now - m_phaseSince) / interval;
    if (missed > 0) {
        if (missed % 2 != 0)
            m_flashPhase = !m_flashPhase;
        m_phaseSince += missed * interval;
        Paint();
    }
    const auto untilNext = std::chrono::ceil<std::chrono::milliseconds>(m_phaseSince + interval - now);
    m_flashTimer.start(static_cast<int>(std::clamp<long long>(untilNext.count(), 0, m_lanternInterval)));
}

void TMimicFrame::Paint()
{
    if (!m_created && !paintsBeforeCreation())
        return;
    sizeCanvas();
    if (m_canvas.isNull())
        return;
    // Each composition starts from the button face, which stays visible outside the rounded panel.
    m_canvas.fill(toQColor(clBtnFace));
    compose();
    update();
}

void TMimicFrame::compose()
{
    DrawBackground();
    if (!m_lanternsHidden)
        DrawLanterns();
    DrawContent();
    DrawHeaderFooter();
}

void TMimicFrame::sizeCanvas()
{
    const QSize wanted = canvasSize();
    if (m_canvas.size() != wanted && !wanted.isEmpty())
        m_canvas = QImage(wanted, QImage::Format_RGB32);
}

void TMimicFrame::DrawBackground()
{
    const int r = m_canvas.width() * cornerConstant / designSize().width();
    QPainter p(&m_canvas);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(panelColour()));
    p.drawRoundedRect(m_canvas.rect(), r / 2.0, r / 2.0);
}

void TMimicFrame::DrawCornerLanterns(QSize design, int D, int hMargin, int vMargin, bool lanternsOn,
                                     TColor lit, TColor unlit)
{
    const int W = m_canvas.width();
    const int H = m_canvas.height();
    const int left = W * hMargin / design.width();
    const int right = W - W * (D + hMargin) / design.width();
    const int top = H * vMargin / design.height();
    const int bottom = H - H * (D + vMargin) / design.height();
    const int w = W * D / design.width();
    const int h = H * D / design.height();
    const bool topLit = lanternsOn && m_flashPhase;
    const bool bottomLit = lanternsOn && !m_flashPhase;
    const struct {
        int x, y;
        bool lit;
    } lanterns[] = {
        {left, top, topLit}, {right, top, topLit}, {right, bottom, bottomLit}, {left, bottom, bottomLit}};
    for (const auto &lantern : lanterns)
        DrawLantern(lantern.x, lantern.x + w, lantern.y, lantern.y + h, lantern.lit ? lit : unlit);
}

QSize TMimicFrame::keepRatio(QSize design, QSize client)
{
    if (design.height() < client.height())
        return QSize(client.height() * design.width() / design.height(), client.height());
    if (design.width() < client.width())
        return QSize(client.width(), client.width() * design.height() / design.width());
    return design;
}

void TMimicFrame::DrawLantern(int x1, int x2, int y1, int y2, TColor colour)
{
    QPainter p(&m_canvas);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(colour));
    p.drawEllipse(QRect(x1, y1, x2 - x1, y2 - y1));
}

QFont TMimicFrame::textFont() const
{
    QFont font = m_font;
    font.setPixelSize(std::max(1, m_font.pixelSize() * m_canvas.width() / designSize().width()));
    return font;
}

QPoint TMimicFrame::textOrigin(const QFontMetrics &metrics, const QString &text, bool footer) const
{
    const int x = m_canvas.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int top = footer ? m_canvas.height() - metrics.height() - textMargin : textMargin;
    return QPoint(x, top + metrics.ascent());
}

void TMimicFrame::DrawHeaderFooter()
{
    if (m_textHidden)
        return;
    const QFont font = textFont();
    QPainter p(&m_canvas);
    p.setFont(font);
    p.setPen(Qt::white);
    const QFontMetrics metrics(font);
    if (!m_header.isEmpty())
        p.drawText(textOrigin(metrics, m_header, false), m_header);
    if (!m_footer.isEmpty())
        p.drawText(textOrigin(metrics, m_footer, true), m_footer);
}

QString TMimicFrame::partsOverText()
{
    if (m_canvas.isNull() || (!m_created && !paintsBeforeCreation()))
        return {};
    // The picture composed once more without its texts, and the one shown put back.
    const QImage shown = m_canvas;
    m_canvas.fill(toQColor(clBtnFace));
    m_textHidden = true;
    m_lanternsHidden = textMayCrossLanterns();
    compose();
    m_textHidden = false;
    m_lanternsHidden = false;
    const QImage bare = m_canvas;
    m_canvas = shown;

    const QFontMetrics metrics(textFont());
    const QColor panel = toQColor(panelColour());
    QStringList found;
    for (const bool footer : {false, true}) {
        const QString &text = footer ? m_footer : m_header;
        if (text.isEmpty())
            continue;
        const QRect glyphs =
            metrics.tightBoundingRect(text).translated(textOrigin(metrics, text, footer)) & bare.rect();
        int covered = 0;
        for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
            for (int x = glyphs.left(); x <= glyphs.right(); ++x)
                covered += bare.pixelColor(x, y) != panel ? 1 : 0;
        if (covered > 0)
            found << QStringLiteral("draws %1 px under its %2 \"%3\"")
                         .arg(covered)
                         .arg(footer ? QStringLiteral("footer") : QStringLiteral("header"), text);
    }
    return found.join(QStringLiteral("; "));
}

void TMimicFrame::setClientSize(QSize size)
{
    resize(size);
    sizeCanvas();
    // A hidden picture gets no resize event until it shows, by which time its layout would have
    // placed it at the size it last knew: the layout learns the new size now.
    if (!isVisible()) {
        m_room = this->size();
        updateGeometry();
    }
}

void TMimicFrame::CreateWnd()
{
    m_created = true;
    if (refusesBelowDesign())
        setMinimumSize(designSize());
    setClientSize(keepShape(size()));
    m_tracked = size();
    startFlashing();
    // A picture already at its shape gets no resize that would compose it.
    Paint();
}

void TMimicFrame::HandleNeeded()
{
    if (!m_created)
        CreateWnd();
}

bool TMimicFrame::event(QEvent *event)
{
    // The window is created when the picture is first shown; it refuses to shrink below its design
    // size from then on.
    if (event->type() == QEvent::Show) {
        if (!m_created)
            CreateWnd();
        else
            resumeFlashing();
    }
    if (event->type() == roomAnswered) {
        m_roomAsked = false;
        return true;
    }
    return QWidget::event(event);
}

void TMimicFrame::hideEvent(QHideEvent *event)
{
    // A picture nobody sees is not flashed.
    m_flashTimer.stop();
    QWidget::hideEvent(event);
}

void TMimicFrame::paintEvent(QPaintEvent *)
{
    if (m_canvas.isNull())
        Paint();
    QPainter p(this);
    p.drawImage(rect(), m_canvas);
}

void TMimicFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_created && !m_resizing) {
        const QSize shaped = keepShape(size());
        if (shaped != size()) {
            const QSize before = size();
            setClientSize(shaped);
            // The picture at its shape is painted by the resize that took it there.
            if (size() != before)
                return;
        }
    }
    // The picture sizes itself (a new sign type, its shape rule): the layout it sits in makes room.
    askForRoom();
    Paint();
}

// One request at a time: what the picture does with the layout's answer is not asked for again
// until that answer is in. A layout that cannot give the picture its shape then answers once, and
// the two never pass sizes back and forth.
void TMimicFrame::askForRoom()
{
    if (m_room == size())
        return;
    m_room = size();
    if (m_roomAsked)
        return;
    m_roomAsked = true;
    updateGeometry();
    QCoreApplication::postEvent(this, new QEvent(roomAnswered));
}

bool TMimicFrame::inResizeCorner(QPoint at) const
{
    return QRect(width() - resizeCorner, height() - resizeCorner, resizeCorner, resizeCorner).contains(at);
}

QSize TMimicFrame::MouseResize(int dx, int dy) const
{
    const QSize design = designSize();
    if (dy < dx) {
        const int h = std::max(m_tracked.height(), design.height());
        return QSize(h * design.width() / design.height(), h);
    }
    const int w = std::max(m_tracked.width(), design.width());
    return QSize(w, w * design.height() / design.width());
}

void TMimicFrame::mousePressEvent(QMouseEvent *event)
{
    if (!m_draggable)
        return;
    if (refreshTrackedOnPress())
        m_tracked = size();
    m_lastPos = event->position().toPoint();
    m_resizing = inResizeCorner(m_lastPos);
    m_moving = !m_resizing;
    if (m_moving)
        setCursor(Qt::SizeAllCursor);
    emit mousePressed();
    Paint();
}

void TMimicFrame::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (!m_moving)
        setCursor(inResizeCorner(at) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (m_resizing) {
        const QSize design = designSize();
        const int dx = at.x() - m_lastPos.x();
        const int dy = at.y() - m_lastPos.y();
        m_tracked += QSize(dx, dy);
        if (m_tracked.width() <= design.width() || m_tracked.height() <= design.height())
            m_tracked = design;
        m_lastPos = at;
        if (m_created)
            setClientSize(MouseResize(dx, dy));
    } else if (m_moving) {
        // The picture moves with the mouse, so the remembered point stays where it was.
        move(pos() + at - m_lastPos);
    }
    Paint();
}

void TMimicFrame::mouseReleaseEvent(QMouseEvent *)
{
    const bool wasResizing = m_resizing;
    m_resizing = false;
    m_moving = false;
    unsetCursor();
    if (wasResizing)
        mouseResizeEnded();
    Paint();
}
