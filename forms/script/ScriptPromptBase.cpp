/*
 * Sets up what every prompt shares: a fixed-size top-most dialog with the given caption, a
 * word-wrapped request label that each subclass positions, and a timer that calls the subclass's
 * TimerDisplayTimeoutTimer. setTimeout restarts or stops that timer, and showing the dialog beeps.
 * Every close goes through done, which stops the timer so it cannot fire into the next request.
 */
#include "forms/script/ScriptPromptBase.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

ScriptPromptBase::ScriptPromptBase(QWidget *owner, const char *caption, int width, int height)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QString::fromLatin1(caption));
    setFixedSize(width, height);
    QFont font = fonts::design();
    setFont(font);
    LabelCaption = new QLabel(this);
    LabelCaption->setWordWrap(true);
    TimerDisplayTimeout = new QTimer(this);
    connect(TimerDisplayTimeout, &QTimer::timeout, this, [this] { TimerDisplayTimeoutTimer(); });
}

void ScriptPromptBase::setTimeout(int seconds)
{
    TimerDisplayTimeout->stop();
    if (seconds > 0) {
        // Seconds become milliseconds: 5 gives 5000 ms. Zero or a negative count leaves the timer
        // stopped, so the prompt waits indefinitely.
        TimerDisplayTimeout->setInterval(seconds * 1000);
        TimerDisplayTimeout->start();
    }
}

void ScriptPromptBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
}

void ScriptPromptBase::done(int result)
{
    // The timer is stopped before closing, however the dialog ends: a button, Escape, the close
    // box or the time-out itself.
    TimerDisplayTimeout->stop();
    QDialog::done(result);
}
