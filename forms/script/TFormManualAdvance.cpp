/*
 * The step, auto or abort box. Each button ends the modal loop with its own result code through
 * done. reject is redirected so that Escape yields the abort code too. Only a title hint is given
 * alongside CustomizeWindowHint, so the window has no close box. On showing, Step takes the focus
 * and, as the default button, answers Enter, and the dialog beeps.
 */
#include "forms/script/TFormManualAdvance.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

TFormManualAdvance::TFormManualAdvance(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Manual Advance"));
    setFixedSize(273, 46);
    QFont font = fonts::design();
    setFont(font);
    BitBtnStep =
        new QPushButton(style()->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("&Step"), this);
    BitBtnStep->setGeometry(8, 8, 81, 30);
    BitBtnStep->setDefault(true);
    BitBtnAuto = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("&Auto"), this);
    BitBtnAuto->setGeometry(96, 8, 81, 30);
    BitBtnAbort =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abor&t"), this);
    BitBtnAbort->setGeometry(184, 8, 81, 30);
    // The button codes go straight to done, so exec returns 1, 4 or 2 rather than Qt's accepted or
    // rejected.
    connect(BitBtnStep, &QPushButton::clicked, this, [this] { done(StepResult); });
    connect(BitBtnAuto, &QPushButton::clicked, this, [this] { done(AutoResult); });
    connect(BitBtnAbort, &QPushButton::clicked, this, [this] { done(AbortResult); });
}

void TFormManualAdvance::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    BitBtnStep->setFocus();
    QApplication::beep();
}

void TFormManualAdvance::reject()
{
    // Escape and any other rejection return the abort code, never 0.
    done(AbortResult);
}
