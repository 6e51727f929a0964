#pragma once
#include <QLineEdit>

#include <functional>

// An integer shown in one base (8, 10 or 16) with leading zeros to a fixed number of digits. The
// user may type in it; Enter or leaving the field reports the typed value, and the Up and Down
// arrow keys report the value plus or minus one. The owner decides what to do with a reported
// value (clamp, wrap) and sets it back with setValue. A bare letter that is none of the field's
// digits is left to the window's short cuts, after the typed value was reported as leaving the
// field reports it.
class IntegerField : public QLineEdit {
public:
    IntegerField(int base, int digits, QWidget *parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    int base() const { return m_base; }

    // The value the user asked for (not yet set: the handler calls setValue).
    std::function<void(int)> onUserChange;
    // The arrow keys' step (+1 or -1), for an owner that treats a step apart from a typed value;
    // without it a step reports value + delta through onUserChange.
    std::function<void(int)> onArrowKey;

    // What the arrow keys and Enter do: report value + delta, or the typed value.
    void step(int delta);
    void commitTyped();

    // The text of a value in this field's base and width.
    QString format(int value) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_base;
    int m_digits;
    int m_value = 0;
};
