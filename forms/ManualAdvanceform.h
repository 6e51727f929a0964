#pragma once
#include <QDialog>

class QPushButton;

// "Manual Advance": Step (Accepted), Auto (AutoResult) or Abort (Rejected, also Escape) while a mode
// manager steps through a command sequence by hand.
class TFormManualAdvance : public QDialog {
public:
    static constexpr int AutoResult = 4;

    explicit TFormManualAdvance(QWidget *owner = nullptr);

    QPushButton *BitBtnStep;
    QPushButton *BitBtnAuto;
    QPushButton *BitBtnAbort;

protected:
    void showEvent(QShowEvent *event) override;
};
