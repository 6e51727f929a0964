/*
 * A script statement that evaluates an expression, stores it in a lettered variable and describes
 * itself with that value.
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

#include <cstdio>

// @X := expression; keeps the last value it assigned for its description.
class AssignmentStatement : public Statement {
public:
    AssignmentStatement(int index, ExpressionPtr value) : m_index(index), m_value(std::move(value)) {}
    void execute(Processor &processor) override
    {
        m_lastValue = m_value->evaluate(processor);
        processor.assignVariable(m_index, m_lastValue);
    }
    std::string describe(Processor &) override
    {
        char text[64];
        // Index 0 shows as @A, 1 as @B; 300 shows as "300 = 12Ch", -1 as "-1 = FFFFFFFFh".
        std::snprintf(text, sizeof text, "AssignmentStatement @%c := %d = %Xh", 'A' + m_index, m_lastValue,
                      static_cast<unsigned>(m_lastValue));
        return text;
    }

private:
    int m_index;
    ExpressionPtr m_value;
    // 0 until the first execute, so an earlier describe shows 0.
    int32_t m_lastValue = 0;
};
