#pragma once
#include "script/Statement.h"

#include <string>

// FLASHERBROADCAST: the periodic Flasher Synchronisation's interval (0 or less: off) and
// brightness for the rest of the run; over IP also the multicast address (none: TCP).
class FlasherBroadcastStatement : public Statement {
public:
    FlasherBroadcastStatement(ExpressionPtr interval, bool bright, std::string address)
        : m_interval(std::move(interval)), m_bright(bright), m_address(std::move(address))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    ExpressionPtr m_interval;
    bool m_bright;
    std::string m_address;
};
