#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// the milliseconds the run has been going.
class ElapsedTimeNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.getElapsedTime(); }
};
