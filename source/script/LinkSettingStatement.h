#pragma once
#include "script/Statement.h"

#include <cstdint>
#include <string>

// BAUDRATE, PARITY, STOPBITS, DATABITS, INTERCHARTIMEOUT, INTERPACKETTIMEOUT, REPLYTIMEOUT and
// RETRY: one value (an expression, or the code of PARITY's and STOPBITS's word) handed to the
// Processor operation of the keyword, which writes it for the rest of the run.
class LinkSettingStatement : public Statement {
public:
    using Operation = void (Processor::*)(int32_t);
    // What describe shows: nothing, the keyword's name alone, or the name and the value.
    enum class Description { None, Name, NameAndValue };

    LinkSettingStatement(Operation operation, ExpressionPtr value, int32_t code, Description description,
                         const char *name)
        : m_operation(operation), m_value(std::move(value)), m_code(code), m_description(description),
          m_name(name)
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    Operation m_operation;
    ExpressionPtr m_value; // none: the word's code
    int32_t m_code;
    Description m_description;
    const char *m_name;
};
