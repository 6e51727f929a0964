#pragma once
#include "script/ExpressionNode.h"

#include <string>

// ISCONNECTED "ip": 1 when the station's main connection is up, 0 otherwise or with no station.
class IsConnected : public ExpressionNode {
public:
    explicit IsConnected(std::string address) : m_address(std::move(address)) {}
    int32_t evaluate(Processor &processor) override;

private:
    std::string m_address;
};
