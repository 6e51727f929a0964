#pragma once
#include "script/Statement.h"

#include <cstdint>

// A raw NMCS2 message on the serial line: the keyword's control code (or PACKET's code operand),
// the address (or the broadcast address), two data bytes and a check byte, computed unless given.
class SendStatement : public Statement {
public:
    static constexpr uint8_t BroadcastAddress = 0xFF;

    struct Operands {
        ExpressionPtr address; // none: the broadcast address
        ExpressionPtr code;    // none: the keyword's code
        uint8_t fixedCode = 0;
        ExpressionPtr data1;
        ExpressionPtr data2;
        ExpressionPtr check; // none: computed
        bool awaitReply = false;
    };

    explicit SendStatement(Operands operands) : m_operands(std::move(operands)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    // The five bytes of the frame, in order.
    void evaluate(Processor &processor, uint8_t frame[5]);

    Operands m_operands;
};

class StatementTable;
// The serial forms of the raw message keywords and PACKET.
void addRawMessageStatements(StatementTable &table);
