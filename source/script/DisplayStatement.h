/*
 * A statement that hands its stored literal to the processor's display call when run and names
 * that literal in its description.
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

class DisplayStatement : public Statement {
public:
    explicit DisplayStatement(std::string literal) : m_literal(std::move(literal)) {}
    void execute(Processor &processor) override { processor.display(m_literal); }
    std::string describe(Processor &) override { return "DisplayStatement " + m_literal; }

private:
    std::string m_literal;
};
