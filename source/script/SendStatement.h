#pragma once
#include "script/Statement.h"

#include <cstdint>
#include <string>
#include <vector>

// A raw NMCS2 message. Serial: the keyword's control code (or PACKET's code operand), the address
// (or the broadcast address), two data bytes and a check byte, computed unless given. IP: the code
// and two data bytes (or, for ACK, TESTRES and MMC with three or more, every byte given) to the
// station that the address text names, over its TCP connection or as a UDP datagram.
class SendStatement : public Statement {
public:
    static constexpr uint8_t BroadcastAddress = 0xFF;
    static constexpr std::size_t MaximumMessageBytes = 1023;

    struct Operands {
        ExpressionPtr address; // none: the broadcast address
        ExpressionPtr code;    // none: the keyword's code
        uint8_t fixedCode = 0;
        ExpressionPtr data1;
        ExpressionPtr data2;
        ExpressionPtr check; // none: computed
        bool awaitReply = false;
        // IP forms: the address literal as written, the bytes of the multi-byte form (three or
        // more), and the transport.
        bool ip = false;
        std::string ipAddress;
        std::vector<ExpressionPtr> bytes;
        bool udp = false;
    };

    explicit SendStatement(Operands operands) : m_operands(std::move(operands)) {}
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    // The five bytes of the serial frame, in order.
    void evaluate(Processor &processor, uint8_t frame[5]);
    // The code and two data bytes of the IP message (the multi-byte form: the code, 0, 0).
    void evaluateIp(Processor &processor, uint8_t message[3]);

    Operands m_operands;
};

class StatementTable;
// The raw message keywords, PACKET, BYTESEQ and the operands that read the exchange.
void addRawMessageStatements(StatementTable &table);
