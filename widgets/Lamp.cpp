#include "widgets/Lamp.h"

#include <QPainter>

Lamp::Lamp(QWidget *parent, QColor onColour) : Lamp(parent, onColour, onColour.darker(400)) {}

Lamp::Lamp(QWidget *parent, QColor onColour, QColor offColour)
    : QWidget(parent), m_onColour(onColour), m_offColour(offColour)
{
}

void Lamp::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

QColor Lamp::currentColour() const
{
    return m_lit ? m_onColour : m_offColour;
}

void Lamp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(currentColour());
    const int side = std::min(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
