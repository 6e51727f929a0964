/*
 * Shared pieces of the settings dialogs: a number field held within a range, spinner wiring, an
 * Enter key that presses OK, list, divider and button helpers, a holder for message boxes, and the
 * settings save with its failure box. A SettingsNumberField keeps its own m_value and writes the
 * text only from it, so after every setValue, step or commitTyped the text and value() agree;
 * typed text becomes m_value only through commitTyped. The Enter filter commits every number field
 * of the dialog before it clicks OK, so the OK handler reads committed values even while a field
 * keeps the focus.
 */
#include "forms/settings/SettingsDialogSupport.h"

#include "core/settings/Configuration.h"
#include "forms/common/MessageBox.h"
#include "forms/common/QtMessageBox.h"
#include "widgets/Fonts.h"
#include "widgets/Spinner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <algorithm>

// m_value starts at the minimum and is shown at once, so a new field shows its minimum rather than
// nothing. With digits 3 the pattern is "[0-9]{0,3}". A minus sign never passes the validator, so
// a negative value can only be set, not typed.
SettingsNumberField::SettingsNumberField(int minimum, int maximum, int digits, QWidget *parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum)
{
    // No digit count: as many digits as are typed.
    const QString pattern = digits > 0 ? QStringLiteral("[0-9]{0,%1}").arg(digits) : QStringLiteral("[0-9]*");
    // The pattern allows empty text; commitTyped turns that back into the shown value.
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    if (digits > 0)
        setMaxLength(digits);
    setAlignment(Qt::AlignRight);
    setText(QString::number(m_value));
}

void SettingsNumberField::setValue(int value)
{
    // std::clamp needs m_minimum <= m_maximum.
    m_value = std::clamp(value, m_minimum, m_maximum);
    setText(QString::number(m_value));
}

void SettingsNumberField::step(int delta)
{
    // A stepRule result is clamped like any other. Without a rule, minimum 1, maximum 99 and value
    // 99 step by +1 to 100, which is held at 99.
    setValue(stepRule ? stepRule(m_value, delta) : m_value + delta);
}

void SettingsNumberField::commitTyped()
{
    bool ok = false;
    // Parsed as 64 bits, so with unlimited digits "99999999999" still parses and is clamped to the
    // maximum instead of failing.
    const qlonglong typed = text().toLongLong(&ok);
    // Empty text, or a number too long even for 64 bits, puts the last value back.
    if (!ok) {
        setText(QString::number(m_value));
        return;
    }
    // Clamped while still 64 bits wide, so the cast to int cannot cut off high bits.
    setValue(static_cast<int>(std::clamp<qlonglong>(typed, m_minimum, m_maximum)));
}

void SettingsNumberField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The arrows never reach QLineEdit, so they step the value and do not move the cursor.
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitTyped();
        event->ignore(); // the dialog presses OK
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SettingsNumberField::focusOutEvent(QFocusEvent *event)
{
    // Commits before the base handler, so leaving the field by Tab or click takes what was typed.
    commitTyped();
    QLineEdit::focusOutEvent(event);
}

void attachSpinner(Spinner *spinner, SettingsNumberField *field)
{
    // The lambda holds the raw field pointer.
    spinner->onStep = [field](int delta) {
        // Focusing first makes any other number field that had the focus commit its typed text
        // through its own focusOutEvent.
        field->setFocus(Qt::OtherFocusReason);
        field->step(delta);
    };
}

namespace {

// Parented to the dialog, so it is deleted with it. It filters the dialog and only the child
// widgets that exist when it is created.
class EnterPressesOk : public QObject {
public:
    EnterPressesOk(QDialog *dialog, QAbstractButton *ok) : QObject(dialog), m_dialog(dialog), m_ok(ok)
    {
        dialog->installEventFilter(this);
        for (QWidget *child : dialog->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every event other than a key press goes on unchanged.
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Return or Enter, with or without the keypad flag, is taken; Shift+Enter,
        // Ctrl+Enter and the like pass on.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // With OK disabled the key is swallowed and nothing else happens.
        if (!m_ok->isEnabled())
            return true;
        // Moving the focus makes the focused number field commit through its focusOutEvent.
        m_ok->setFocus(Qt::OtherFocusReason);
        // A field keeps the focus while its window is inactive; what was typed counts all the same.
        for (QLineEdit *edit : m_dialog->findChildren<QLineEdit *>())
            if (auto *field = dynamic_cast<SettingsNumberField *>(edit))
                field->commitTyped();
        m_ok->click();
        // True keeps the Enter from also reaching the widget it was meant for.
        return true;
    }

private:
    QDialog *m_dialog;
    QAbstractButton *m_ok;
};

} // namespace

void enterPressesOk(QDialog *dialog, QAbstractButton *ok)
{
    // No pointer is kept: the dialog owns the filter.
    new EnterPressesOk(dialog, ok);
}

void useSettingsFont(QWidget *dialog)
{
    dialog->setFont(fonts::design());
}

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>

QComboBox *settingsList(const std::vector<std::string> &entries, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    for (const std::string &entry : entries)
        list->addItem(QString::fromStdString(entry));
    // At most 16 rows drop down; with 40 entries the popup shows 16 and scrolls.
    list->setMaxVisibleItems(static_cast<int>(std::min<std::size_t>(entries.size(), 16)));
    return list;
}

void addDivider(QGridLayout *grid, int row)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Spans every column the grid has so far, or 2 on an empty grid.
    grid->addWidget(line, row, 0, 1, grid->columnCount() > 0 ? grid->columnCount() : 2);
}

void addOkCancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    // Only Cancel is wired here; each dialog connects OK to its own handler.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// m_own is declared before m_boxes and so is built first, which lets m_boxes point into it when no
// boxes are given.
SettingsBoxes::SettingsBoxes(MessageBox *boxes, QWidget *owner)
    : m_own(boxes ? nullptr : std::make_unique<QtMessageBox>(owner)), m_boxes(boxes ? boxes : m_own.get())
{
}

SettingsBoxes::~SettingsBoxes() = default;

std::string settingsSaveFailureText()
{
    const Configuration *settings = Configuration::getInstance();
    return "The settings cannot be saved.\r\n\r\nFile: " + settings->getFilePath() +
           "\r\nReason: " + settings->getSaveErrorText() +
           "\r\n\r\nThe new settings hold until the program ends.";
}

bool saveSettings(MessageBox &boxes)
{
    // A successful save shows no box.
    if (Configuration::getInstance()->save())
        return true;
    boxes.show(settingsSaveFailureText(), MessageBox::Icon::Error);
    return false;
}
