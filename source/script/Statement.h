#pragma once
#include "script/ExpressionNode.h"

#include <functional>
#include <memory>
#include <string>

class Processor;

// One executable script line. execute evaluates the operands and calls exactly one Processor
// operation, which sets the interpreter's next state or throws a RuntimeException.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void execute(Processor &processor) = 0;
    // One line naming the statement and its operands (for the viewer); never throws.
    virtual std::string describe(Processor &processor) = 0;

protected:
    // Runs the evaluation for describe: empty when it passed, else the exception's text.
    static std::string failureText(const std::function<void()> &evaluate);
    // The value of an operand for describe: the exception's text where evaluation fails.
    static std::string describeValue(ExpressionNode *expression, Processor &processor, int32_t &value);
};

using StatementPtr = std::unique_ptr<Statement>;
