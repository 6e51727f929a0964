#pragma once
#include "configuration/OperatorPrompt.h"
#include "forms/common/MessageBox.h"

class QWidget;

// The message boxes as QMessageBox over the given parent window, captioned "Quarnel" but for the
// questions (confirm), which are captioned "Confirm". It also answers the site loaders' operator
// prompts.
class QtMessageBox : public MessageBox, public OperatorPrompt {
public:
    static constexpr const char *confirmCaption = "Confirm";

    explicit QtMessageBox(QWidget *parent = nullptr) : m_parent(parent) {}

    void show(const std::string &text, Icon icon) override;
    bool confirm(const std::string &text) override;
    bool confirmWarning(const std::string &text) override;

    bool askYesNo(const std::string &text) override;
    void showWarning(const std::string &text) override;

    // From now on nobody may be there (the program ends on a signal): no box is shown, what it would
    // say goes to standard error, and every question is answered No.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool isUnattended() const { return m_unattended; }

private:
    QWidget *m_parent;
    bool m_unattended = false;
};
