#pragma once
#include <QLabel>

#include <functional>

// A text shown as a link (underlined, link colour, hand cursor) that reports a click.
class LinkLabel : public QLabel {
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    std::function<void()> onClick;
    // What a click does.
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
