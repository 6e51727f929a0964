#pragma once
#include <string>

// The main window's message boxes. The program shows Qt boxes; tests answer from a script. Never
// called from a timer path or a worker thread.
class MessageBox {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~MessageBox() = default;
    // A box with an OK button.
    virtual void show(const std::string &text, Icon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const std::string &text) = 0;
    // A warning with Yes and No; true for Yes.
    virtual bool confirmWarning(const std::string &text) = 0;
};
