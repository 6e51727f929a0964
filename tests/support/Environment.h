#pragma once
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Sets environment variables for one test and puts them back afterwards.
class Environment {
public:
    void set(const char *name, const std::string &value)
    {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char *name)
    {
        remember(name);
        ::unsetenv(name);
    }
    ~Environment()
    {
        for (const auto &[name, value] : m_old)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

private:
    void remember(const char *name)
    {
        if (m_old.count(name))
            return;
        const char *value = std::getenv(name);
        m_old[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_old;
};
