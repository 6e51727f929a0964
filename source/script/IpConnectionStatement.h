#pragma once
#include "script/Statement.h"

#include <string>

// CONNECT and DISCONNECT: a station's connection opened or closed by the run loop. Allowed in IP
// scripts only.
class IpConnectionStatement : public Statement {
public:
    IpConnectionStatement(bool connect, std::string address)
        : m_connect(connect), m_address(std::move(address))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    bool m_connect;
    std::string m_address;
};
