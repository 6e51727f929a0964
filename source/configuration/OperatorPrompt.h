#pragma once
#include "configuration/InstalledView.h"

#include <string>

// The message boxes that the site loaders show the operator. The GUI answers with its message
// boxes; tests with a recording fake. Called on the thread that loads (the GUI thread).
class OperatorPrompt : public InstalledView<OperatorPrompt> {
public:
    virtual ~OperatorPrompt() = default;

    // A warning with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const std::string &text) = 0;
    // A warning with an OK button.
    virtual void showWarning(const std::string &text) = 0;
};
