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

    bool askYesNo(const std::string &text) override;
    void showWarning(const std::string &text) override;

protected:
    void showBox(const std::string &text, Icon icon) override;
    bool askQuestion(const std::string &text) override;
    bool askWarning(const std::string &text) override;

private:
    QWidget *m_parent;
};
