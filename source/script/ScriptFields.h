#pragma once
#include <string>

// The string fields of a run as the operator dialogs reach them: INPUTFIELD checks that the field
// is defined and writes the text the operator typed into it. The store of the fields implements it.
class ScriptFields {
public:
    virtual ~ScriptFields() = default;
    virtual bool isFieldDefined(const std::string &name) = 0;
    virtual void setFieldText(const std::string &name, const std::string &text) = 0;
};
