#include "widgets/IntegerField.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

IntegerField::IntegerField(int base, int digits, QWidget *parent)
    : QLineEdit(parent), m_base(base), m_digits(digits)
{
    const QString digitClass = base == 16  ? QStringLiteral("[0-9A-Fa-f]")
                               : base == 8 ? QStringLiteral("[0-7]")
                                           : QStringLiteral("[0-9]");
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("%1{0,%2}").arg(digitClass).arg(digits)), this));
    setMaxLength(digits);
    setText(format(m_value));
}

QString IntegerField::format(int value) const
{
    return QStringLiteral("%1").arg(value, m_digits, m_base, QLatin1Char('0')).toUpper();
}

void IntegerField::setValue(int value)
{
    m_value = value;
    setText(format(value));
}

void IntegerField::commitTyped()
{
    bool ok = false;
    const int typed = text().toInt(&ok, m_base);
    if (!ok) {
        // An empty or unreadable field goes back to what it showed.
        setText(format(m_value));
        return;
    }
    if (typed == m_value && text() == format(m_value))
        return;
    if (onUserChange)
        onUserChange(typed);
}

void IntegerField::step(int delta)
{
    if (onArrowKey)
        onArrowKey(delta);
    else if (onUserChange)
        onUserChange(m_value + delta);
}

bool IntegerField::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool letter = key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        if (held == Qt::NoModifier && letter && key->key() - Qt::Key_A + 10 >= m_base) {
            commitTyped();
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void IntegerField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitTyped();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void IntegerField::focusOutEvent(QFocusEvent *event)
{
    commitTyped();
    QLineEdit::focusOutEvent(event);
}
