#pragma once
#include "forms/script/ScriptPromptBase.h"

#include <cstdint>
#include <string>

class QPushButton;

// "Script Confirm Prompt": Yes (1) or No (0) for QUESTION and CONFIRM; -2 for Escape or the close
// box, -1 for the time-out.
class TFormConfirm : public ScriptPromptBase {
public:
    static constexpr const char *multipleDialogs =
        "Illegal use of QUESTION/CONFIRM statement!Can not create multiple dialogs at the same time ";

    explicit TFormConfirm(QWidget *owner = nullptr);

    // False, with nothing changed, while the dialog is on screen.
    bool Prepare(const std::string &text, int32_t defaultAnswer, int timeoutSeconds);
    int32_t GetAnswer() const { return m_answer; }
    // Prepares, shows modally and answers; a request that arrives while the dialog is on screen
    // (a second QUESTION, a CONFIRM over a QUESTION) gets the cancel answer and leaves it alone.
    int32_t Ask(const std::string &text, int32_t defaultAnswer, int timeoutSeconds);

    void ButtonYesClick();
    void ButtonNoClick();

    QPushButton *ButtonYes;
    QPushButton *ButtonNo;
    int32_t m_defaultAnswer = 0;
    int32_t m_answer = -2;

    void TimerDisplayTimeoutTimer() override;

protected:
    void showEvent(QShowEvent *event) override;
};
