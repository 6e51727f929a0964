#pragma once
#include <QColor>
#include <QWidget>

// An indicator lamp: a round light in its on colour when lit, in its off colour (a dark shade of
// the on colour unless given) when not.
class Lamp : public QWidget {
public:
    explicit Lamp(QWidget *parent = nullptr, QColor onColour = Qt::green);
    Lamp(QWidget *parent, QColor onColour, QColor offColour);

    void setLit(bool lit);
    bool isLit() const { return m_lit; }
    QColor onColour() const { return m_onColour; }
    QColor offColour() const { return m_offColour; }
    QColor currentColour() const;
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_onColour;
    QColor m_offColour;
    bool m_lit = false;
};
