#pragma once
#include <QDialog>

class IntegerField;
class QPushButton;
class Spinner;

// "Test 2 Sequence": the number of stages of a test sequence (1 to 254 typed; the arrow keys and
// the spinner step it round from 99 to 1 and from 1 to 99).
class TFormTestSequence : public QDialog {
public:
    explicit TFormTestSequence(QWidget *owner = nullptr);

    int value() const;
    void setValue(int stages);

    void iIntegerTestStagesKeyDown(int key);
    void OvcSpinnerTestStagesClick(int direction);

    IntegerField *iIntegerTestStages;
    Spinner *OvcSpinnerTestStages;
    QPushButton *OKButton;
    QPushButton *CancelButton;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
