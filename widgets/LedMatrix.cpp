#include "widgets/LedMatrix.h"

#include <QPainter>

#include <algorithm>

LedMatrix::LedMatrix(int rows, int columns, QWidget *parent, QColor onColour)
    : QWidget(parent), m_rows(std::max(rows, 1)), m_columns(std::max(columns, 1)), m_onColour(onColour),
      m_leds(static_cast<std::size_t>(m_rows) * m_columns, false)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

void LedMatrix::setLed(int row, int column, bool on)
{
    if (!inside(row, column))
        return;
    m_leds[static_cast<std::size_t>(row) * m_columns + column] = on;
    update();
}

bool LedMatrix::led(int row, int column) const
{
    return inside(row, column) && m_leds[static_cast<std::size_t>(row) * m_columns + column];
}

void LedMatrix::clear()
{
    std::fill(m_leds.begin(), m_leds.end(), false);
    update();
}

QPoint LedMatrix::ledCentre(int row, int column) const
{
    return {(2 * column + 1) * width() / (2 * m_columns), (2 * row + 1) * height() / (2 * m_rows)};
}

void LedMatrix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = 0.4 * std::min(double(width()) / m_columns, double(height()) / m_rows);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            painter.setBrush(led(r, c) ? m_onColour : m_offColour);
            painter.drawEllipse(QPointF(ledCentre(r, c)), radius, radius);
        }
}
