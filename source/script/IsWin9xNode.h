#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// 1 on the old consumer platform (never here).
class IsWin9xNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.isWin9x(); }
};
