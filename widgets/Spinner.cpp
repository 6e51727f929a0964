#include "widgets/Spinner.h"

#include <QBoxLayout>
#include <QToolButton>

#include <algorithm>

Spinner::Spinner(QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    const bool vertical = orientation == Qt::Vertical;
    m_up->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_down->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    QBoxLayout *layout = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (vertical) {
        layout->addWidget(m_up);
        layout->addWidget(m_down);
    } else {
        layout->addWidget(m_down);
        layout->addWidget(m_up);
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { repeat(); });
    connect(m_up, &QToolButton::pressed, this, [this] { press(1); });
    connect(m_down, &QToolButton::pressed, this, [this] { press(-1); });
    connect(m_up, &QToolButton::released, this, [this] { release(); });
    connect(m_down, &QToolButton::released, this, [this] { release(); });
}

int Spinner::repeatInterval(int repeats)
{
    // Every fifth repeat the pace goes up by one step: interval / (1 + repeats / acceleration).
    return std::max(shortestIntervalMs, firstIntervalMs / (1 + repeats / acceleration));
}

void Spinner::press(int direction)
{
    m_direction = direction;
    m_repeats = 0;
    if (onStep)
        onStep(direction);
    m_timer.start(initialDelayMs);
}

void Spinner::release()
{
    m_timer.stop();
    m_direction = 0;
}

void Spinner::repeat()
{
    if (m_direction == 0)
        return;
    if (onStep)
        onStep(m_direction);
    m_timer.start(repeatInterval(++m_repeats));
}
