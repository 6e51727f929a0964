#pragma once
#include "script/Statement.h"

#include <string>

// LUMINANCEBROADCAST: the periodic Luminance broadcast's interval (0 or less: off), level and
// brightness for the rest of the run; over IP also the multicast address (none: TCP).
class LuminanceBroadcastStatement : public Statement {
public:
    LuminanceBroadcastStatement(ExpressionPtr interval, ExpressionPtr level, bool bright, std::string address)
        : m_interval(std::move(interval)), m_level(std::move(level)), m_bright(bright),
          m_address(std::move(address))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    ExpressionPtr m_interval;
    ExpressionPtr m_level;
    bool m_bright;
    std::string m_address;
};
