#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QWidget;

// The dialogs' key convention: every action has a key without modifier (a function key from F2
// upward, or a letter) shown beside its control. The key moves the focus to the control; pressed
// again while the control has the focus, it toggles a check box or steps a list to its next entry.
// Letters typed into a text or number field stay there.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QWidget *dialog);

    // Binds a key (Qt::Key_F2.., Qt::Key_A..) to a control. `repeat` replaces the toggle or step
    // when the control already has the focus. Bind once the dialog's controls exist.
    void bind(int key, QWidget *control, std::function<void()> repeat = {});

    // What the key does, as if pressed; false when the key is not bound or its control is disabled.
    bool press(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> control;
        std::function<void()> repeat;
    };
    void watchChildren();

    QWidget *m_dialog;
    std::map<int, Binding> m_bindings;
};

// Toggles a check box, or steps a combo box or list widget to its next entry (wrapping).
void stepControl(QWidget *control);
