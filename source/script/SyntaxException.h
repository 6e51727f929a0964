#pragma once
#include <string>

// A script error with its ready-made text, which begins with its three-digit code in brackets.
class SyntaxException {
public:
    SyntaxException() = default;
    explicit SyntaxException(std::string text) : m_text(std::move(text)) {}
    virtual ~SyntaxException() = default;
    SyntaxException(const SyntaxException &) = default;
    SyntaxException &operator=(const SyntaxException &) = default;

    const std::string &getText() const { return m_text; }

private:
    std::string m_text;
};
