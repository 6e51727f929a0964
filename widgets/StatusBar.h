#pragma once
#include <QStatusBar>

class QFontMetrics;

// A main window's status bar whose message stays readable when it is longer than its area (a
// notice that names a device or a file): the middle of its longest path is left out first, its end
// only when that is not enough, and the tool tip over the message area gives the whole text.
// currentMessage() is the whole text as ever.
class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // The area left of the permanent panels that the message is drawn in.
    QRect messageArea() const;
    // The message as it is drawn there now.
    QString shownMessage() const;
    // The text as it fits in that width.
    static QString fitted(const QString &text, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
