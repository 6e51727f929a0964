#include "components/TBS4730Grid.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

using namespace mimicColour;

namespace {

// Design units: a cell is 5 x 7 dots of 2 with a margin of 2.
constexpr int dotSize = 2;
constexpr int cellMargin = 2;
constexpr int cellWidth = 14;
constexpr int cellHeight = 18;
constexpr TColor clMaroonFocus = clMaroon;

} // namespace

TBS4730Grid::TBS4730Grid(QWidget *parent) : QWidget(parent)
{
    connect(&m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    ResizeControl();
}

QSize TBS4730Grid::designSize() const
{
    return QSize((columns - 1) * m_cellHSpacing + 2 * cellMargin + TBS4730LookUp::columns * dotSize,
                 2 * cellMargin + (rows - 1) * m_cellVSpacing + TBS4730LookUp::rows * dotSize);
}

void TBS4730Grid::SetUpdateInterval(int interval)
{
    if (interval < lowestInterval)
        return;
    m_updateInterval = interval;
    if (m_created)
        m_repaintTimer.start(m_updateInterval);
}

void TBS4730Grid::SetCellHSpacing(int value)
{
    if (value < lowestHSpacing)
        return;
    m_cellHSpacing = value;
    ResizeControl();
}

void TBS4730Grid::SetCellVSpacing(int value)
{
    if (value < lowestVSpacing)
        return;
    m_cellVSpacing = value;
    ResizeControl();
}

void TBS4730Grid::SetHScaleFactor(double factor)
{
    m_hScale = factor;
    if (m_aspectRatio == asFixed)
        m_vScale = factor;
    ResizeControl();
}

void TBS4730Grid::SetVScaleFactor(double factor)
{
    m_vScale = factor;
    if (m_aspectRatio == asFixed)
        m_hScale = factor;
    ResizeControl();
}

void TBS4730Grid::ResizeControl()
{
    const QSize design = designSize();
    m_workArea =
        QSize(static_cast<int>(design.width() * m_hScale), static_cast<int>(design.height() * m_vScale));
    resize(m_workArea);
}

void TBS4730Grid::SetScaleFactors()
{
    const QSize design = designSize();
    m_hScale = double(width()) / design.width();
    m_vScale = double(height()) / design.height();
    if (m_aspectRatio == asVariable) {
        m_workArea = size();
        return;
    }
    m_hScale = m_vScale = std::min(m_hScale, m_vScale);
    m_workArea =
        QSize(static_cast<int>(design.width() * m_hScale), static_cast<int>(design.height() * m_vScale));
}

void TBS4730Grid::ToggleCellFocus()
{
    m_focused = m_focused == 0 ? firstCode : 0;
    update();
}

void TBS4730Grid::moveFocus(int step, bool allowed)
{
    if (!allowed)
        return;
    m_focused += step;
    update();
}

void TBS4730Grid::MoveRight()
{
    moveFocus(1, m_focused <= lastCode - 1);
}
void TBS4730Grid::MoveLeft()
{
    moveFocus(-1, m_focused > firstCode);
}
void TBS4730Grid::MoveUp()
{
    moveFocus(-columns, m_focused >= firstCode + columns);
}
void TBS4730Grid::MoveDown()
{
    moveFocus(columns, m_focused < lastCode + 1 - columns);
}

QImage TBS4730Grid::picture()
{
    SetScaleFactors();
    QImage image(size(), QImage::Format_RGB32);
    image.fill(toQColor(clBtnFace));
    QPainter p(&image);
    p.fillRect(QRect(QPoint(0, 0), m_workArea), toQColor(m_workAreaColor));
    const double H = m_hScale;
    const double V = m_vScale;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const int code = firstCode + i * columns + j;
            const int x0 = static_cast<int>(j * m_cellHSpacing * H);
            const int x1 = static_cast<int>(x0 + cellWidth * H);
            const int y0 = static_cast<int>(i * m_cellVSpacing * V);
            const int y1 = static_cast<int>(y0 + cellHeight * V);
            // CellColor is kept but not drawn: a cell is black, or maroon when focused.
            p.setPen(toQColor(m_cellBorderColor));
            p.setBrush(toQColor(code == m_focused ? clMaroonFocus : clBlack));
            p.drawRect(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
            p.setPen(m_solid ? QPen(toQColor(m_charColor)) : QPen(Qt::NoPen));
            p.setBrush(toQColor(m_charColor));
            for (int r = 0; r < TBS4730LookUp::rows; ++r)
                for (int k = 0; k < TBS4730LookUp::columns; ++k)
                    if (m_map.dot(code, r, k))
                        p.drawRect(static_cast<int>(x0 + (dotSize * k + cellMargin) * H),
                                   static_cast<int>(y0 + (dotSize * r + cellMargin) * V),
                                   static_cast<int>(dotSize * H), static_cast<int>(dotSize * V));
        }
    return image;
}

void TBS4730Grid::paintEvent(QPaintEvent *)
{
    if (!m_created)
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture());
}

bool TBS4730Grid::event(QEvent *event)
{
    if (event->type() == QEvent::Show && !m_created) {
        m_created = true;
        m_repaintTimer.start(m_updateInterval);
        ResizeControl();
    }
    return QWidget::event(event);
}
