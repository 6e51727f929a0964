#pragma once
#include "script/Statement.h"

#include <string>

// CLEARUSR ALL or CLEARUSR "ip": the status replies queued so far are thrown away.
class ClearUSRStatement : public Statement {
public:
    ClearUSRStatement(bool all, std::string address) : m_all(all), m_address(std::move(address)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    bool m_all;
    std::string m_address;
};
