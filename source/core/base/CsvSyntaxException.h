#pragma once
#include <string>
#include <utility>

// Thrown by the record readers of the sign-type catalogue when a line is wrong; carries the
// complete message text. Thrown by value, caught by reference.
class CsvSyntaxException {
public:
    explicit CsvSyntaxException(std::string message) : m_message(std::move(message)) {}
    virtual ~CsvSyntaxException() = default;
    CsvSyntaxException(const CsvSyntaxException &) = default;
    CsvSyntaxException &operator=(const CsvSyntaxException &) = default;

    const std::string &getMessage() const { return m_message; }

private:
    std::string m_message;
};
