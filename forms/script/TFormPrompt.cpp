/*
 * Shows a script message with a single OK button, either modally with the dialog result returned
 * or as a notice that does not block. Prepare refuses while the base reports busy, so both entry
 * points leave a dialog already on screen untouched. OK accepts and the base's timeout rejects.
 */
#include "forms/script/TFormPrompt.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFormPrompt::TFormPrompt(QWidget *owner) : ScriptPromptBase(owner, "Script Prompt", 299, 160)
{
    LabelCaption->setGeometry(13, 8, 272, 89);
    LabelCaption->setAlignment(Qt::AlignCenter);
    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setGeometry(109, 116, 80, 28);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

bool TFormPrompt::Prepare(const std::string &text, int timeoutSeconds)
{
    if (IsBusy())
        return false;
    LabelCaption->setText(QString::fromLatin1(text.c_str()));
    setTimeout(timeoutSeconds);
    return true;
}

int TFormPrompt::AskModal(const std::string &text, int timeoutSeconds)
{
    if (!Prepare(text, timeoutSeconds))
        return QDialog::Rejected;
    return exec();
}

bool TFormPrompt::ShowNotice(const std::string &text, int timeoutSeconds)
{
    if (!Prepare(text, timeoutSeconds))
        return false;
    setModal(false);
    show();
    return true;
}

void TFormPrompt::ButtonOKClick()
{
    accept();
}

void TFormPrompt::TimerDisplayTimeoutTimer()
{
    reject();
}

void TFormPrompt::keyPressEvent(QKeyEvent *event)
{
    // Escape clicks OK, so the dialog ends accepted, where QDialog's own Escape handling would
    // reject it.
    if (event->key() == Qt::Key_Escape) {
        ButtonOK->click();
        return;
    }
    ScriptPromptBase::keyPressEvent(event);
}
