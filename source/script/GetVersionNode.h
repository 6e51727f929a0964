/*
 * An operand that yields the processor's getVersion result at every evaluation.
 */
#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// the program's issue number.
class GetVersionNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.getVersion(); }
};
