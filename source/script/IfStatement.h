/*
 * Conditional jump: execute evaluates the condition at each run and then calls either gotoLabel or
 * proceed. Exactly one of the two control calls is made per run.
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

// IF condition THEN label: jumps when the condition is not 0.
class IfStatement : public Statement {
public:
    IfStatement(ExpressionPtr condition, std::string label)
        : m_condition(std::move(condition)), m_label(std::move(label))
    {
    }
    void execute(Processor &processor) override
    {
        if (m_condition->evaluate(processor) != 0)
            processor.gotoLabel(m_label);
        else
            processor.proceed();
    }
    std::string describe(Processor &processor) override
    {
        int32_t value = 0;
        const std::string failure = describeValue(m_condition.get(), processor, value);
        // Shows the evaluated value, for example IF 1 THEN done, or the evaluation's failure text.
        return failure.empty() ? "IF " + std::to_string(value) + " THEN " + m_label : failure;
    }

private:
    ExpressionPtr m_condition;
    std::string m_label;
};
