#pragma once
#include "script/Statement.h"

#include <string>

// WAITUSR "ip", time-out, @X, @Y: the data bytes of the next status reply the device sends unasked,
// or -1 in both at the time-out.
class WaitUSRStatement : public Statement {
public:
    WaitUSRStatement(std::string address, ExpressionPtr timeout, int first, int second)
        : m_address(std::move(address)), m_timeout(std::move(timeout)), m_first(first), m_second(second)
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    std::string m_address;
    ExpressionPtr m_timeout;
    int m_first;
    int m_second;
};
