#pragma once
#include "script/ExpressionNode.h"
#include "script/Statement.h"

#include <array>
#include <functional>

class Parser;

// The parse routines by token code: one for each statement keyword and one for each keyword that
// starts an operand. The parser dispatches through it and knows no statement itself; a family of
// statements registers its routines in build() with one add...(table) call.
class StatementTable {
public:
    // Reads the rest of the line after the keyword (the current token) and returns the statement,
    // or none for lines that execute nothing.
    using StatementRoutine = std::function<StatementPtr(Parser &)>;
    // Reads the operand starting at the keyword (the current token) and leaves the parser on the
    // token after it.
    using OperandRoutine = std::function<ExpressionPtr(Parser &)>;

    static const StatementTable &get();

    void addStatement(int code, StatementRoutine routine);
    void addOperand(int code, OperandRoutine routine);
    const StatementRoutine *findStatement(int code) const;
    const OperandRoutine *findOperand(int code) const;

private:
    StatementTable();
    std::array<StatementRoutine, 256> m_statements;
    std::array<OperandRoutine, 256> m_operands;
};

// The families of statements (each in its own source file).
void addFlowStatements(StatementTable &table);
void addSignCommandStatements(StatementTable &table);
void addBroadcastStatements(StatementTable &table);
void addLinkSettingStatements(StatementTable &table);
void addIpConnectionStatements(StatementTable &table);
void addDialogStatements(StatementTable &table);
