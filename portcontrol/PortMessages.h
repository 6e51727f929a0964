#pragma once
#include <string>

// The window's message boxes, behind an interface so that tests read them instead of a person.
class PortMessages {
public:
    virtual ~PortMessages() = default;
    virtual void showMessage(const std::string &text) = 0;
};
