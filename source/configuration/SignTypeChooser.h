#pragma once
#include "configuration/InstalledView.h"

#include <string>

// The "Sign Type Confirm" question of the message device file: which VMS kind a type code stands
// for. The loader remembers the choices the operator applied to all entries of a code, so the
// chooser only asks. Called on the loading (GUI) thread.
class SignTypeChooser : public InstalledView<SignTypeChooser> {
public:
    static constexpr const char *setChoice = "TR2095";
    static constexpr const char *multiMessageChoice = "VMS_MM";
    static constexpr const char *cieChoice = "VMS_CIE";

    struct Question {
        int code = 0;
        // "Please confirm sign type: ..." with the geographic address and line of the entry.
        std::string label;
        // "&Apply to All following " and the code.
        std::string applyToAllCaption;
        // False for the codes that cannot be multi-message signs: that choice is disabled.
        bool multiMessageAllowed = true;
    };
    struct Answer {
        bool confirmed = false;
        // One of the three choices.
        std::string choice;
        bool applyToAll = false;
    };

    virtual ~SignTypeChooser() = default;

    // Shows the question modally; the dialog starts on the SET choice with Apply to All clear.
    virtual Answer confirmSignType(const Question &question) = 0;
};
