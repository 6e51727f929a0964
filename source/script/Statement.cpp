#include "script/Statement.h"

#include "script/RuntimeException.h"
#include "script/SyntaxException.h"

std::string Statement::describeValue(ExpressionNode *expression, Processor &processor, int32_t &value)
{
    if (!expression)
        return "Expression not defined!";
    try {
        value = expression->evaluate(processor);
    } catch (const SyntaxException &e) {
        return "Syntax exception: " + e.getText();
    } catch (const RuntimeException &e) {
        return "Runtime exception: " + e.getText();
    }
    return {};
}
