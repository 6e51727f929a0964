/*
 * An expression node holding only a variable index, whose value is fetched from the processor on
 * each evaluation.
 */
#pragma once
#include "script/ExpressionNode.h"

// @A .. @Z are 0 .. 25; DUT is 26.
class VariableNode : public ExpressionNode {
public:
    static constexpr int DutIndex = 26;
    explicit VariableNode(int index) : m_index(index) {}
    int32_t evaluate(Processor &processor) override;

private:
    int m_index;
};
