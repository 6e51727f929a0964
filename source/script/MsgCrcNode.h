#pragma once
#include "script/ExpressionNode.h"

#include <string>

// MSGCRC("text"): the CRC-12 of the text as MESSAGE sends it (an odd text padded the same way).
class MsgCrcNode : public ExpressionNode {
public:
    explicit MsgCrcNode(std::string literal) : m_literal(std::move(literal)) {}
    int32_t evaluate(Processor &processor) override;

private:
    std::string m_literal;
};
