#pragma once
#include <string>

// One function of a diagnostics or test package: the caption of its command button and the
// script file it runs.
class DynamicFunction {
public:
    DynamicFunction(std::string name, std::string script)
        : m_name(std::move(name)), m_script(std::move(script))
    {
    }
    virtual ~DynamicFunction() = default;

    const std::string &getName() const { return m_name; }
    const std::string &getScript() const { return m_script; }

private:
    const std::string m_name;
    const std::string m_script;
};
