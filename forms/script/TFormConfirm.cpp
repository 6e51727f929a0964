/*
 * Runs the yes/no prompt. Prepare sets the text and default answer, starts the time-out and
 * presets the cancel answer; exec then runs the dialog modally. Yes, No and the timer each write
 * m_answer before closing, and Ask returns it. Escape and the close box end the dialog through
 * QDialog's reject, which does not touch m_answer, so they leave the preset cancel answer in
 * place.
 */
#include "forms/script/TFormConfirm.h"

#include "script/ScriptViewRules.h"

#include <QLabel>
#include <QPushButton>

TFormConfirm::TFormConfirm(QWidget *owner) : ScriptPromptBase(owner, "Script Confirm Prompt", 294, 157)
{
    LabelCaption->setGeometry(11, 8, 272, 89);
    LabelCaption->setAlignment(Qt::AlignCenter);
    ButtonYes = new QPushButton(QStringLiteral("&Yes"), this);
    ButtonYes->setGeometry(52, 114, 80, 28);
    ButtonYes->setDefault(true);
    ButtonNo = new QPushButton(QStringLiteral("&No"), this);
    ButtonNo->setGeometry(162, 114, 80, 28);
    // Enter answers with the button that has the focus (the default answer's).
    ButtonYes->setAutoDefault(true);
    ButtonNo->setAutoDefault(true);
    connect(ButtonYes, &QPushButton::clicked, this, [this] { ButtonYesClick(); });
    connect(ButtonNo, &QPushButton::clicked, this, [this] { ButtonNoClick(); });
}

bool TFormConfirm::Prepare(const std::string &text, int32_t defaultAnswer, int timeoutSeconds)
{
    // The busy check comes first, so a dialog already on screen keeps its text, default answer and
    // timer.
    if (IsBusy())
        return false;
    LabelCaption->setText(QString::fromLatin1(text.c_str()));
    m_defaultAnswer = defaultAnswer;
    setTimeout(timeoutSeconds);
    m_answer = scriptview::answerCancelled;
    return true;
}

int32_t TFormConfirm::Ask(const std::string &text, int32_t defaultAnswer, int timeoutSeconds)
{
    if (!Prepare(text, defaultAnswer, timeoutSeconds))
        return scriptview::answerCancelled;
    exec();
    return GetAnswer();
}

void TFormConfirm::ButtonYesClick()
{
    m_answer = 1;
    accept();
}

void TFormConfirm::ButtonNoClick()
{
    m_answer = 0;
    accept();
}

void TFormConfirm::TimerDisplayTimeoutTimer()
{
    m_answer = scriptview::answerTimedOut;
    reject();
}

void TFormConfirm::showEvent(QShowEvent *event)
{
    (m_defaultAnswer != 0 ? ButtonYes : ButtonNo)->setFocus();
    ScriptPromptBase::showEvent(event);
}
