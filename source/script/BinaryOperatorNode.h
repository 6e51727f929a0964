#pragma once
#include "script/ExpressionNode.h"

// Operator codes of the binary operators, in the order of their table.
enum class BinaryOperator : int32_t {
    Multiply,
    Divide,
    Modulo,
    Add,
    Subtract,
    ShiftLeft,
    ShiftRight,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    BitAnd,
    BitXor,
    BitOr,
    LogicalAnd,
    LogicalOr
};

// Both operands are always evaluated, left first (no short cut for && and ||); arithmetic wraps
// in 32 bits and only a zero divisor is an error.
class BinaryOperatorNode : public ExpressionNode {
public:
    BinaryOperatorNode(BinaryOperator op, ExpressionPtr left, ExpressionPtr right)
        : m_operator(op), m_left(std::move(left)), m_right(std::move(right))
    {
    }
    int32_t evaluate(Processor &processor) override;
    // The operator applied to two values (throws the division error).
    static int32_t apply(BinaryOperator op, int32_t left, int32_t right);

private:
    BinaryOperator m_operator;
    ExpressionPtr m_left;
    ExpressionPtr m_right;
};
