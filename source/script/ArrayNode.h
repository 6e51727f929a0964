#pragma once
#include "script/ExpressionNode.h"
#include "script/Processor.h"

// RX[i] and TX[i]: a byte of the last frame received or sent, 0..255, or -1 outside it.
class ArrayNode : public ExpressionNode {
public:
    static constexpr int TxKind = 0;
    static constexpr int RxKind = 1;

    ArrayNode(int kind, ExpressionPtr index) : m_kind(kind), m_index(std::move(index)) {}
    int32_t evaluate(Processor &processor) override
    {
        const int32_t index = m_index->evaluate(processor);
        return m_kind == RxKind ? processor.getRxByte(index) : processor.getTxByte(index);
    }

private:
    int m_kind;
    ExpressionPtr m_index;
};
