/*
 * Turns one expression into an on/off call on a Processor member, where any non-zero value counts
 * as true. The second template parameter decides whether describe reports the value; of the two
 * aliases, only NOSTEP sets it.
 */
#pragma once
#include "script/Processor.h"
#include "script/Statement.h"

// NOSTEP and FASTSEQ: an expression whose truth switches one interpreter flag.
template <void (Processor::*Operation)(bool), bool Describes> class FlagStatement : public Statement {
public:
    explicit FlagStatement(ExpressionPtr value) : m_value(std::move(value)) {}
    void execute(Processor &processor) override { (processor.*Operation)(m_value->evaluate(processor) != 0); }
    std::string describe(Processor &processor) override
    {
        if (!Describes)
            return {};
        int32_t value = 0;
        const std::string failure = describeValue(m_value.get(), processor, value);
        // When the evaluation fails, its message is returned in place of the TRUE/FALSE text.
        return failure.empty() ? std::string("NoStepStatement ") + (value != 0 ? "TRUE" : "FALSE") : failure;
    }

private:
    ExpressionPtr m_value;
};

using NoStepStatement = FlagStatement<&Processor::setNoStep, true>;
using FastSequenceStatement = FlagStatement<&Processor::setFastSequence, false>;
