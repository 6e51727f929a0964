#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QWidget;

// The dialogs' key convention: every action has a key without modifier (a function key from F2
// upward, or a letter) shown beside its control. The key moves the focus to the control and toggles
// a check box; a list it focuses, and steps to its next entry when the list already has the focus.
// Letters typed into a text or number field stay there.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget *dialog);

    // Binds a key (Qt::Key_F2.., Qt::Key_A..) to a control. `repeat` replaces the toggle, or the
    // step of a list that already has the focus. Bind once the dialog's controls exist.
    void bind(int key, QWidget *control, std::function<void()> repeat = {});

    // Binds a key to an action that runs at once on every press, for the dialogs whose keys act
    // rather than focus (a lantern cycle, a toggle). The key does nothing while `gate` (when given)
    // is disabled or hidden.
    void bindAction(int key, QWidget *gate, std::function<void()> action);

    // What the key does, as if pressed; false when the key is not bound or its control is disabled.
    bool press(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> control;
        std::function<void()> repeat;
        bool acts = false;
    };
    void watchChildren();

    QWidget *m_dialog;
    std::map<int, Binding> m_bindings;
};

// Toggles a check box, or steps a combo box or list widget to its next entry (wrapping).
void stepControl(QWidget *control);
