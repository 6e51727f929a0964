/*
 * Helpers that let describe report a syntax or runtime exception from evaluating an operand as
 * text, instead of throwing.
 */
#include "script/Statement.h"

#include "script/RuntimeException.h"
#include "script/SyntaxException.h"

std::string Statement::failureText(const std::function<void()> &evaluate)
{
    try {
        evaluate();
    } catch (const SyntaxException &e) {
        return "Syntax exception: " + e.getText();
    } catch (const RuntimeException &e) {
        return "Runtime exception: " + e.getText();
    }
    // Empty text means the evaluation passed; exception types other than these two still
    // propagate.
    return {};
}

std::string Statement::describeValue(ExpressionNode *expression, Processor &processor, int32_t &value)
{
    // A null expression gives this fixed message and leaves value untouched.
    if (!expression)
        return "Expression not defined!";
    return failureText([&] { value = expression->evaluate(processor); });
}
