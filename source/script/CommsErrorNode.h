#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// COMMSERROR: 1 when the driver saw a line error during its last reception.
class CommsErrorNode : public ExpressionNode {
public:
    int32_t evaluate(Processor &processor) override { return processor.getCommsError() ? 1 : 0; }
};
