/*
 * Evaluates a binary script operator on two 32-bit values: both operands are always evaluated,
 * left first, so LogicalAnd and LogicalOr do not short-circuit, and comparisons and logical
 * operators give 0 or 1.
 */
#include "script/BinaryOperatorNode.h"

#include "script/RuntimeException.h"
#include "script/ScriptError.h"

#include <limits>

int32_t BinaryOperatorNode::evaluate(Processor &processor)
{
    const int32_t left = m_left->evaluate(processor);
    const int32_t right = m_right->evaluate(processor);
    return apply(m_operator, left, right);
}

int32_t BinaryOperatorNode::apply(BinaryOperator op, int32_t left, int32_t right)
{
    // Multiply, add, subtract and the left shift work on unsigned copies so overflow wraps instead
    // of being undefined: 0x7FFFFFFF + 1 gives -2147483648.
    const uint32_t l = static_cast<uint32_t>(left);
    const uint32_t r = static_cast<uint32_t>(right);
    switch (op) {
    case BinaryOperator::Multiply:
        return static_cast<int32_t>(l * r);
    case BinaryOperator::Add:
        return static_cast<int32_t>(l + r);
    case BinaryOperator::Subtract:
        return static_cast<int32_t>(l - r);
    case BinaryOperator::Divide:
    case BinaryOperator::Modulo:
        if (right == 0)
            throw RuntimeException(ScriptError::DivisionByZero);
        // The most negative value divided by -1 would trap: it wraps to itself, remainder 0.
        if (left == std::numeric_limits<int32_t>::min() && right == -1)
            return op == BinaryOperator::Divide ? left : 0;
        // Division truncates toward zero: -7 / 2 gives -3 and -7 % 2 gives -1.
        return op == BinaryOperator::Divide ? left / right : left % right;
    case BinaryOperator::ShiftLeft:
        // The shift count is taken modulo 32, so a count of 33 shifts by 1 and -1 (0xFFFFFFFF) by
        // 31.
        return static_cast<int32_t>(l << (r % 32));
    case BinaryOperator::ShiftRight:
        return left >> (r % 32);
    case BinaryOperator::Less:
        return left < right;
    case BinaryOperator::LessEqual:
        return left <= right;
    case BinaryOperator::Greater:
        return left > right;
    case BinaryOperator::GreaterEqual:
        return left >= right;
    case BinaryOperator::Equal:
        return left == right;
    case BinaryOperator::NotEqual:
        return left != right;
    case BinaryOperator::BitAnd:
        return left & right;
    case BinaryOperator::BitXor:
        return left ^ right;
    case BinaryOperator::BitOr:
        return left | right;
    case BinaryOperator::LogicalAnd:
        return left != 0 && right != 0;
    case BinaryOperator::LogicalOr:
        return left != 0 || right != 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}
