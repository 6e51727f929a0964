#pragma once
#include <cstdint>
#include <memory>

class Processor;

// A node of an operand's expression tree; a node owns its operand nodes. Values are signed 32-bit
// integers; truth is any non-zero value.
class ExpressionNode {
public:
    virtual ~ExpressionNode() = default;
    virtual int32_t evaluate(Processor &processor) = 0;
};

using ExpressionPtr = std::unique_ptr<ExpressionNode>;
