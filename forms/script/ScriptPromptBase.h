#pragma once
#include <QDialog>

class QLabel;
class QTimer;

// What the three script prompts share: the request text in LabelCaption, the time-out timer, the
// beep on showing. A prompt that is already on screen refuses a second request (the caller gives
// the interpreter the cancel answer), so that one request never overwrites another's dialog.
class ScriptPromptBase : public QDialog {
public:
    // Whether the dialog is on screen (showing a request now).
    bool IsBusy() const { return isVisible(); }

    QLabel *LabelCaption;
    QTimer *TimerDisplayTimeout;

    // The time-out ran out.
    virtual void TimerDisplayTimeoutTimer() = 0;

protected:
    ScriptPromptBase(QWidget *owner, const char *caption, int width, int height);
    // Interval t x 1000 ms, running exactly when t > 0.
    void setTimeout(int seconds);
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
