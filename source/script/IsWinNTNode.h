#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// 1 on the NT platform (always here).
class IsWinNTNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.isWinNt(); }
};
