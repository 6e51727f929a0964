/*
 * A literal number in an expression: it evaluates to the value it was built with.
 */
#pragma once
#include "script/ExpressionNode.h"

class NumberNode : public ExpressionNode {
public:
    explicit NumberNode(int32_t value) : m_value(value) {}
    int32_t evaluate(Processor &) override { return m_value; }

private:
    int32_t m_value;
};
