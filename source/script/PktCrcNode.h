#pragma once
#include "script/ExpressionNode.h"

#include <array>

// PKTCRC(a, b, c, d): the check byte of a serial frame with those four bytes.
class PktCrcNode : public ExpressionNode {
public:
    explicit PktCrcNode(std::array<ExpressionPtr, 4> bytes) : m_bytes(std::move(bytes)) {}
    int32_t evaluate(Processor &processor) override
    {
        int32_t check = 0;
        for (auto &byte : m_bytes)
            check ^= byte->evaluate(processor);
        return check & 0xFF;
    }

private:
    std::array<ExpressionPtr, 4> m_bytes;
};
