#pragma once
#include <QColor>
#include <QWidget>

// A horizontal progress meter 0..100: the filled part in its bar colour, the rest in the button
// face colour, no border and no percentage text.
class Meter : public QWidget {
public:
    explicit Meter(QWidget *parent = nullptr, QColor barColour = QColor(0, 0, 160));

    // Values outside 0..100 are clamped.
    void setPosition(int percent);
    int position() const { return m_position; }
    QSize sizeHint() const override { return {200, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_barColour;
    int m_position = 0;
};
