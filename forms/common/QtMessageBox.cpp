/*
 * Maps the engine's message boxes onto modal QMessageBox dialogs over the stored parent window.
 * The base class calls the three protected hooks, each of which builds one box through ask; a
 * Yes/No box yields true only for Yes. The operator prompt entries go through the base class's
 * public calls, so its unattended rule covers them too.
 */
#include "forms/common/QtMessageBox.h"

#include <QMessageBox>

namespace {

// Icon::None, and any number outside the enum that reaches here from an int, falls through to
// NoIcon.
QMessageBox::Icon qtIcon(MessageBox::Icon icon)
{
    switch (icon) {
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Error:
        return QMessageBox::Critical;
    case MessageBox::Icon::Question:
        return QMessageBox::Question;
    case MessageBox::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int ask(QWidget *parent, const std::string &text, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons, const QString &caption = QStringLiteral("Quarnel"))
{
    // Texts are Latin-1 throughout the engine.
    QMessageBox box(icon, caption, QString::fromLatin1(text.c_str()), buttons, parent);
    // exec blocks in a local event loop until the box is closed, then returns the button pressed.
    return box.exec();
}

} // namespace

void QtMessageBox::showBox(const std::string &text, Icon icon)
{
    ask(m_parent, text, qtIcon(icon), QMessageBox::Ok);
}

// The questions before an exit, a reset, a clear or an overwrite are confirmation boxes.
bool QtMessageBox::askQuestion(const std::string &text)
{
    // Any answer other than Yes counts as No.
    return ask(m_parent, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
               QString::fromLatin1(confirmCaption)) == QMessageBox::Yes;
}

bool QtMessageBox::askWarning(const std::string &text)
{
    return ask(m_parent, text, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtMessageBox::askYesNo(const std::string &text)
{
    // Routed through the base class: once unattended, no box is shown and the answer is No.
    return confirmWarning(text);
}

void QtMessageBox::showWarning(const std::string &text)
{
    // Same route: once unattended, the text goes to standard error instead.
    show(text, Icon::Warning);
}
