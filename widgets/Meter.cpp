#include "widgets/Meter.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int fullScale = 100;
}

Meter::Meter(QWidget *parent, QColor barColour) : QWidget(parent), m_barColour(barColour) {}

void Meter::setPosition(int percent)
{
    percent = std::clamp(percent, 0, fullScale);
    if (percent == m_position)
        return;
    m_position = percent;
    update();
}

void Meter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.fillRect(QRect(0, 0, width() * m_position / fullScale, height()), m_barColour);
}
