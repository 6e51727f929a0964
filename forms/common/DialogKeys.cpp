/*
 * Maps bare key presses in a dialog onto its controls: the constructor installs an event filter on
 * the dialog, and each bind or bindAction records a Binding in a map from key to Binding and
 * installs the filter on every child that exists at that moment. The filter catches unmodified
 * KeyPress and ShortcutOverride events for bound keys and hands the key press to press. Bindings
 * made by bindAction run their action at once, while the others focus the control first and then
 * toggle it, step it or run their repeat.
 */
#include "forms/common/DialogKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

// Parenting to the dialog makes this object go away with the dialog.
DialogKeys::DialogKeys(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
{
    m_dialog->installEventFilter(this);
}

// Binding the same key again replaces the earlier binding; widgets added after the last bind are
// not watched.
void DialogKeys::bind(int key, QWidget *control, std::function<void()> repeat)
{
    m_bindings[key] = Binding{control, std::move(repeat)};
    watchChildren();
}

void DialogKeys::watchChildren()
{
    // Installing again moves the filter to the front; it is never installed twice on one widget.
    for (QWidget *child : m_dialog->findChildren<QWidget *>())
        child->installEventFilter(this);
}

// With a null gate the action runs on every press.
void DialogKeys::bindAction(int key, QWidget *gate, std::function<void()> action)
{
    m_bindings[key] = Binding{gate, std::move(action), true};
    watchChildren();
}

// For a list bound with no repeat, the first press only moves the focus there and returns true;
// the second press finds it focused and steps to the next row.
bool DialogKeys::press(int key)
{
    const auto found = m_bindings.find(key);
    if (found == m_bindings.end())
        return false;
    QWidget *control = found->second.control;
    if (found->second.acts) {
        if (control && (!control->isEnabled() || !control->isVisibleTo(m_dialog)))
            return false;
        found->second.repeat();
        return true;
    }
    // A plain binding needs a live control: a null control, or one the QPointer has since lost,
    // does nothing and returns false.
    if (!control || !control->isEnabled() || !control->isVisibleTo(m_dialog))
        return false;
    // A check box is focused and toggled by every press; a list is focused by the first press and
    // stepped by the next ones.
    auto *button = qobject_cast<QAbstractButton *>(control);
    const bool toggles = button && button->isCheckable();
    if (!toggles && !control->hasFocus()) {
        control->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (toggles)
        control->setFocus(Qt::ShortcutFocusReason);
    if (found->second.repeat)
        found->second.repeat();
    else
        stepControl(control);
    return true;
}

// A letter typed into one of these widgets is text, not a key binding; a combo box counts only
// when it is editable.
static bool takesText(QObject *watched)
{
    return qobject_cast<QLineEdit *>(watched) || qobject_cast<QAbstractSpinBox *>(watched) ||
           qobject_cast<QTextEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched) ||
           (qobject_cast<QComboBox *>(watched) && static_cast<QComboBox *>(watched)->isEditable());
}

// Filters the dialog and its watched children; only bound keys without Shift, Ctrl or Alt are
// taken, and the keypad flag alone is allowed.
bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    const int code = key->key();
    if (!m_bindings.count(code))
        return false;
    const bool letter = code >= Qt::Key_A && code <= Qt::Key_Z;
    if (letter && takesText(watched))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of the window below takes it.
        event->accept();
        return true;
    }
    // The KeyPress is consumed only when press acts; otherwise it goes on to the watched widget.
    return press(code);
}

// The step wraps around: a combo box with 3 entries at index 2 moves to 0, and one with no current
// entry (-1) moves to 0; a button that is not checkable is left alone.
void stepControl(QWidget *control)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        if (button->isCheckable())
            button->click();
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->count() > 0)
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        return;
    }
    if (auto *list = qobject_cast<QListWidget *>(control)) {
        if (list->count() > 0)
            list->setCurrentRow((list->currentRow() + 1) % list->count());
    }
}
