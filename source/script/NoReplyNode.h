#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// NOREPLY: 1 when the last exchange brought no frame back.
class NoReplyNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.getRxByte(0) == -1 ? 1 : 0; }
};
