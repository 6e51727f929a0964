#pragma once
#include "script/Statement.h"

// WAITMILLI, WAITSECS, WAITMINS: the value in the statement's unit, at most 24 hours.
class WaitStatement : public Statement {
public:
    static constexpr int32_t MillisecondUnit = 1;
    static constexpr int32_t SecondUnit = 1000;
    static constexpr int32_t MinuteUnit = 60000;
    static constexpr int64_t DayMs = 86'400'000;

    WaitStatement(int32_t unitMs, ExpressionPtr value) : m_unitMs(unitMs), m_value(std::move(value)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;
    // value x unit in 64 bits (a 32-bit product wraps for large values); throws past 24 hours.
    static int64_t checkedDuration(int32_t value, int32_t unitMs);

private:
    int32_t m_unitMs;
    ExpressionPtr m_value;
};
