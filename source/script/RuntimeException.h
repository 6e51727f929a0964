#pragma once
#include <string>

// A script error with its ready-made text, which begins with its three-digit code in brackets.
class RuntimeException {
public:
    RuntimeException() = default;
    explicit RuntimeException(std::string text) : m_text(std::move(text)) {}
    virtual ~RuntimeException() = default;
    RuntimeException(const RuntimeException &) = default;
    RuntimeException &operator=(const RuntimeException &) = default;

    const std::string &getText() const { return m_text; }

private:
    std::string m_text;
};
