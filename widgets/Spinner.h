#pragma once
#include <QTimer>
#include <QWidget>

#include <functional>

class QToolButton;

// A pair of up and down buttons, one above the other or (horizontal) down at the left and up at
// the right. Held down, a button repeats: first after the initial
// delay, then faster and faster (each repeat's interval divided by the acceleration, down to a
// floor), as the component packs' spinners did.
class Spinner : public QWidget {
public:
    static constexpr int initialDelayMs = 500;
    static constexpr int firstIntervalMs = 100;
    static constexpr int acceleration = 5;
    static constexpr int shortestIntervalMs = 10;

    explicit Spinner(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

    // +1 for up, -1 for down, on every click and repeat.
    std::function<void(int)> onStep;

    // The interval after n repeats.
    static int repeatInterval(int repeats);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

private:
    void press(int direction);
    void release();
    void repeat();

    QToolButton *m_up;
    QToolButton *m_down;
    QTimer m_timer;
    int m_direction = 0;
    int m_repeats = 0;
};
