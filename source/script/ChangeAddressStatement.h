#pragma once
#include "script/Statement.h"

// CHADD (CHANGEADDRESS): the main window makes another RS485 address the current device.
class ChangeAddressStatement : public Statement {
public:
    explicit ChangeAddressStatement(ExpressionPtr address) : m_address(std::move(address)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &) override { return {}; }

private:
    ExpressionPtr m_address;
};
