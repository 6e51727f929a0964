#pragma once
#include <QDialog>

class QPushButton;

// "Manual Advance": Step, Auto or Abort (also Escape) while a mode manager steps through a command
// sequence by hand. The modal results are the main window's: Step 1, Auto 4, Abort 2.
class TFormManualAdvance : public QDialog {
public:
    static constexpr int StepResult = 1;
    static constexpr int AutoResult = 4;
    static constexpr int AbortResult = 2;

    explicit TFormManualAdvance(QWidget *owner = nullptr);

    QPushButton *BitBtnStep;
    QPushButton *BitBtnAuto;
    QPushButton *BitBtnAbort;

    // Escape and Abort: the abort result, not Qt's rejected (0).
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
