#pragma once
#include <QColor>
#include <QWidget>

// An indicator lamp: a round light in its on colour when lit, a dark one when not.
class Lamp : public QWidget {
public:
    explicit Lamp(QWidget *parent = nullptr, QColor onColour = Qt::green);

    void setLit(bool lit);
    bool isLit() const { return m_lit; }
    QColor onColour() const { return m_onColour; }
    QColor currentColour() const;
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_onColour;
    bool m_lit = false;
};
