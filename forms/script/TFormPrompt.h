#pragma once
#include "forms/script/ScriptPromptBase.h"

#include <string>

class QPushButton;

// "Script Prompt": a message to acknowledge, modal for PROMPT and not modal for NOTICE.
class TFormPrompt : public ScriptPromptBase {
public:
    explicit TFormPrompt(QWidget *owner = nullptr);

    // False, with nothing changed, while the dialog is on screen.
    bool Prepare(const std::string &text, int timeoutSeconds);
    // PROMPT: prepares and shows modally; the modal result. A PROMPT that arrives while a NOTICE
    // (or another PROMPT) is on screen is refused with Rejected and leaves that dialog alone.
    int AskModal(const std::string &text, int timeoutSeconds);
    // NOTICE: prepares and shows without waiting; false (nothing shown) while the dialog is busy.
    bool ShowNotice(const std::string &text, int timeoutSeconds);

    void ButtonOKClick();

    QPushButton *ButtonOK;

    void TimerDisplayTimeoutTimer() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
