#pragma once
#include "forms/script/ScriptPromptBase.h"

#include <cstdint>
#include <string>

class MessageBox;
class QLineEdit;
class QPushButton;

// "Script Input Prompt": a number for INPUTDEC, INPUTHEX and INPUTOCT, or a text for INPUTFIELD.
// GetValue answers the number, -2 for Cancel and -1 for the time-out; a number request whose range
// holds -1 or -2 is told apart from those by GetOutcome.
class TFormInput : public ScriptPromptBase {
public:
    enum class Outcome { Answered, Cancelled, TimedOut };

    TFormInput(MessageBox &messageBox, QWidget *owner = nullptr);

    // False, with nothing changed, while the dialog is on screen.
    bool PrepareNumber(int radix, const std::string &text, int32_t minimum, int32_t maximum,
                       int32_t defaultValue, int timeoutSeconds);
    bool Prepare(const std::string &fieldName, const std::string &value, const std::string &text,
                 int timeoutSeconds);
    int32_t GetValue() const { return m_answer; }
    std::string GetText() const;
    Outcome GetOutcome() const { return m_outcome; }

    // Prepares, shows modally and answers; a request that arrives while the dialog is on screen is
    // refused with the cancel answer (-2) and its field text is not to be stored.
    int32_t AskNumber(int radix, const std::string &text, int32_t minimum, int32_t maximum,
                      int32_t defaultValue, int timeoutSeconds);
    bool AskField(const std::string &fieldName, const std::string &value, const std::string &text,
                  int timeoutSeconds, int32_t &answer, std::string &newText);

    void ButtonOKClick();
    void ButtonCancelClick();

    // The number box's value as typed; false when it does not read as a number of its radix.
    bool numberValue(int32_t &value) const;

    QLineEdit *iIntegerOutputValue;
    QLineEdit *EditFieldValue;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_default = 0;
    bool m_textMode = false;
    int32_t m_answer = 0;

    void TimerDisplayTimeoutTimer() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showNumber(int32_t value);

    MessageBox &m_messageBox;
    int m_base = 10;
    int m_digits = 9;
    Outcome m_outcome = Outcome::Cancelled;
};
