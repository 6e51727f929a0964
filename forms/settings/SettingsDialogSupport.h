#pragma once
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MessageBox;
class QAbstractButton;
class QComboBox;
class QDialog;
class QGridLayout;
class QPushButton;
class Spinner;

// Pieces the settings dialogs share.

// A decimal number field without leading zeros that keeps its value within its range: a value set
// or typed outside becomes the nearest bound. A typed number takes effect on Enter or when the field
// loses the focus; the arrow keys step by one (held within the range, unless `stepRule` says
// otherwise). `digits` limits the digits typed; 0 leaves them unlimited.
class SettingsNumberField : public QLineEdit {
public:
    SettingsNumberField(int minimum, int maximum, int digits, QWidget *parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // value, delta -> the new value before it is held within the range.
    std::function<int(int, int)> stepRule;
    void step(int delta);
    void commitTyped();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_minimum;
    int m_maximum;
    int m_value;
};

// A spinner click focuses its field and steps it.
void attachSpinner(Spinner *spinner, SettingsNumberField *field);

// Enter anywhere in the dialog moves the focus to OK (which commits a number being typed) and
// presses it; Esc is the dialog's own Cancel.
void enterPressesOk(QDialog *dialog, QAbstractButton *ok);

// The settings dialogs' font.
void useSettingsFont(QWidget *dialog);

// A drop-down list without free text holding the entries.
QComboBox *settingsList(const std::vector<std::string> &entries, QWidget *parent);
// A horizontal divider across the grid's two columns at the row.
void addDivider(QGridLayout *grid, int row);
// OK (default) and Cancel at the foot of the dialog; Cancel (and Esc) rejects.
void addOkCancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);

// The boxes a settings dialog shows: the main window's, or, without them, Qt boxes of its own.
class SettingsBoxes {
public:
    SettingsBoxes(MessageBox *boxes, QWidget *owner);
    ~SettingsBoxes();
    MessageBox &get() { return *m_boxes; }

private:
    std::unique_ptr<MessageBox> m_own;
    MessageBox *m_boxes;
};

// Writes the settings file. When it cannot be written a box names the file and the reason; the
// settings stay in memory for this run. False then.
bool saveSettings(MessageBox &boxes);
// The box's text for the last save that failed.
std::string settingsSaveFailureText();
