#pragma once
#include <string>

// One standard aspect code (SAC) of the sign-type catalogue: its number, descriptive name and
// mnemonic.
class StandardAspectCode {
public:
    StandardAspectCode(int code, std::string name, std::string mnemonic);
    virtual ~StandardAspectCode() = default;
    StandardAspectCode(const StandardAspectCode &) = delete;
    StandardAspectCode &operator=(const StandardAspectCode &) = delete;

    int getCode() const { return m_code; }
    const std::string &getName() const { return m_name; }
    const std::string &getMnemonic() const { return m_mnemonic; }

private:
    const int m_code;
    const std::string m_name;
    const std::string m_mnemonic;
};
