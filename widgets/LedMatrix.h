#pragma once
#include <QColor>
#include <QWidget>

#include <vector>

// A grid of round LEDs, each on or off, drawn to fill the widget.
class LedMatrix : public QWidget {
public:
    LedMatrix(int rows, int columns, QWidget *parent = nullptr, QColor onColour = QColor(255, 160, 0));

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Outside the grid: ignored (set) or off (read).
    void setLed(int row, int column, bool on);
    bool led(int row, int column) const;
    void clear();
    // The centre of an LED in widget coordinates.
    QPoint ledCentre(int row, int column) const;
    QColor onColour() const { return m_onColour; }
    QColor offColour() const { return m_offColour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool inside(int row, int column) const
    {
        return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
    }

    int m_rows;
    int m_columns;
    QColor m_onColour;
    QColor m_offColour = QColor(40, 40, 40);
    std::vector<bool> m_leds;
};
