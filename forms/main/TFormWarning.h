#pragma once
#include <QDialog>

// The safety reminder shown on entering a mode that drives equipment. A click anywhere on it or
// any key (a modifier alone too) closes it.
class TFormWarning : public QDialog {
public:
    static constexpr int clientWidth = 671;
    static constexpr int clientHeight = 146;

    explicit TFormWarning(QWidget *parent = nullptr);

    void ButtonOKClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
