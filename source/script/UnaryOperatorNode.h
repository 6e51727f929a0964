/*
 * An expression node that evaluates its operand each time and applies one of four unary operators
 * to the result.
 */
#pragma once
#include "script/ExpressionNode.h"

enum class UnaryOperator : int32_t { Complement, Not, Plus, Negate };

class UnaryOperatorNode : public ExpressionNode {
public:
    UnaryOperatorNode(UnaryOperator op, ExpressionPtr operand) : m_operator(op), m_operand(std::move(operand))
    {
    }
    int32_t evaluate(Processor &processor) override
    {
        const int32_t value = m_operand->evaluate(processor);
        switch (m_operator) {
        case UnaryOperator::Complement:
            return ~value;
        case UnaryOperator::Not:
            /* Logical not yields 1 for zero and 0 for any other value. */
            return value == 0;
        case UnaryOperator::Plus:
            return value;
        case UnaryOperator::Negate:
            /* Negating through unsigned arithmetic avoids signed overflow, so INT32_MIN negates to
               itself. */
            return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
        }
        /* Reached only for an operator value outside the four enumerators. */
        return value;
    }

private:
    UnaryOperator m_operator;
    ExpressionPtr m_operand;
};
