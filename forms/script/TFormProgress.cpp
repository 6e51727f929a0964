/*
 * A top-most progress window with a caption, a status line, a 0 to 100 bar and an Abort button.
 * SetProgress updates all three, records whether the work belongs to a script, and closes the
 * window once the percentage reaches 100. Abort, Return, Enter and Escape all go through
 * ButtonAbortClick. It asks the Signaller to halt the script or abort the load, depending on that
 * record, then closes at once without waiting.
 */
#include "forms/script/TFormProgress.h"

#include "core/settings/Signaller.h"
#include "widgets/Fonts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TFormProgress::TFormProgress(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(299, 174);
    QFont font = fonts::design();
    setFont(font);
    LabelCaption = new QLabel(this);
    LabelCaption->setGeometry(13, 8, 272, 57);
    LabelCaption->setAlignment(Qt::AlignCenter);
    LabelCaption->setWordWrap(true);
    auto *status = new QLabel(QStringLiteral("Status:"), this);
    status->setGeometry(13, 70, 50, 18);
    LabelStatusText = new QLabel(this);
    LabelStatusText->setGeometry(66, 70, 219, 18);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(13, 96, 272, 20);
    ProgressBar->setRange(0, 100);
    ButtonAbort = new QPushButton(QStringLiteral("&Abort"), this);
    ButtonAbort->setGeometry(109, 130, 80, 28);
    ButtonAbort->setDefault(true);
    connect(ButtonAbort, &QPushButton::clicked, this, [this] { ButtonAbortClick(); });
}

void TFormProgress::SetProgress(const std::string &caption, const std::string &statusText, bool fromScript,
                                int percent)
{
    LabelCaption->setText(QString::fromLatin1(caption.c_str()));
    LabelStatusText->setText(QString::fromLatin1(statusText.c_str()));
    // The bar is clamped, so 130 shows 100 and -5 shows 0. The close test below uses the unclamped
    // value.
    ProgressBar->setValue(std::clamp(percent, 0, 100));
    m_fromScript = fromScript;
    if (percent >= 100)
        close();
}

void TFormProgress::ButtonAbortClick()
{
    // The choice follows the fromScript flag from the most recent SetProgress.
    if (m_fromScript)
        Signaller::getInstance()->requestHaltScriptNow();
    else
        Signaller::getInstance()->requestCobsLoadAbort();
    close();
}

void TFormProgress::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled here, so it asks for an abort rather than just closing through QDialog's
    // reject.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        ButtonAbortClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
