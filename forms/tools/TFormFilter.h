#pragma once
#include <QDialog>

#include <vector>

class DialogKeys;
class Logger;
class QCheckBox;
class QGroupBox;
class QPushButton;

// "Filter": which logged frames the main window's log list shows. The dialog edits the logger's
// display filters (control fields, HDLC message codes and the flag table); it filters nothing
// itself and asks the logger to rebuild the list once after a change. The main window makes one
// for each use, shows it modally and destroys it.
class TFormFilter : public QDialog {
public:
    static constexpr int clientWidth = 472;
    static constexpr int clientHeight = 473;
    static constexpr int fontPointSize = 7;

    // The logger is not owned.
    TFormFilter(QWidget *owner, Logger *logger);

    // Handlers.
    void FormShow();
    void cbOnClick();
    // Tag 1 (Show All) checks every box, 0 (Hide All) clears every box; nothing is stored yet.
    void ButtonShowHideClick(int tag);
    // OK and Apply: store what differs and refresh the log list once.
    void ButtonOKClick();

    // The check box of a key table entry by its name ("cbSet" ...); null for an unknown name.
    QCheckBox *checkBox(const char *name) const;

    std::vector<QCheckBox *> m_boxes;
    std::vector<QGroupBox *> m_groups;
    QPushButton *ButtonShow = nullptr;
    QPushButton *ButtonHide = nullptr;
    QPushButton *ButtonApply = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<bool> boxStates() const;

    Logger *m_logger;
    DialogKeys *m_keys = nullptr;
};
