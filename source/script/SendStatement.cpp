#include "script/SendStatement.h"

#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"

#include <cstdio>

namespace {

enum class Form { AddressAndData, AddressOptionalData, BroadcastData, Packet };

struct RawKeyword {
    int token;
    uint8_t code;
    Form form;
    bool mayAwait;
};

// The keywords with their control codes and serial forms.
constexpr RawKeyword rawKeywords[] = {
    {TokenCode::SET, 0x20, Form::AddressAndData, true},
    {TokenCode::ACK, 0x21, Form::AddressAndData, false},
    {TokenCode::STATREQ, 0x22, Form::AddressOptionalData, true},
    {TokenCode::STATREP, 0x23, Form::AddressAndData, false},
    {TokenCode::TEST, 0x24, Form::AddressAndData, true},
    {TokenCode::REQTESTRES, 0x25, Form::AddressOptionalData, true},
    {TokenCode::TESTRES, 0x26, Form::AddressAndData, false},
    {TokenCode::FLASHER, 0x27, Form::BroadcastData, false},
    {TokenCode::LUMINANCE, 0x2A, Form::BroadcastData, false},
    {TokenCode::MMI, 0x2B, Form::AddressAndData, true},
    {TokenCode::MMC, 0x2C, Form::AddressAndData, true},
    {TokenCode::DEVREQ, 0x30, Form::AddressOptionalData, true},
    {TokenCode::DEVREP, 0x31, Form::AddressAndData, false},
    {TokenCode::PACKET, 0x00, Form::Packet, true},
};

ExpressionPtr commaThenExpression(Parser &parser)
{
    parser.expect(TokenCode::Comma);
    return parser.parseExpression();
}

StatementPtr parseRaw(Parser &parser, const RawKeyword &keyword)
{
    if (keyword.token == TokenCode::MMI && (parser.isIpScript() || parser.getMode() == Parser::IpScriptMode))
        Parser::raise(ScriptError::KeywordNotAllowedInIpScript);
    parser.advance();
    SendStatement::Operands operands;
    operands.fixedCode = keyword.code;
    bool dataNeeded = true;
    if (keyword.form != Form::BroadcastData) {
        operands.address = parser.parseExpression();
        if (keyword.form == Form::Packet)
            operands.code = commaThenExpression(parser);
        dataNeeded = keyword.form != Form::AddressOptionalData || parser.check(TokenCode::Comma);
        if (dataNeeded)
            operands.data1 = commaThenExpression(parser);
    } else {
        operands.data1 = parser.parseExpression();
    }
    if (dataNeeded) {
        operands.data2 = commaThenExpression(parser);
        if (parser.check(TokenCode::Comma))
            operands.check = commaThenExpression(parser);
    }
    if (keyword.mayAwait && parser.check(TokenCode::Question)) {
        operands.awaitReply = true;
        parser.advance();
    }
    parser.expectEndOfLine();
    return std::make_unique<SendStatement>(std::move(operands));
}

uint8_t lowByte(ExpressionNode *expression, Processor &processor, uint8_t absent)
{
    return expression ? static_cast<uint8_t>(expression->evaluate(processor)) : absent;
}

} // namespace

void SendStatement::evaluate(Processor &processor, uint8_t frame[5])
{
    frame[0] = lowByte(m_operands.address.get(), processor, BroadcastAddress);
    frame[1] = lowByte(m_operands.code.get(), processor, m_operands.fixedCode);
    frame[2] = lowByte(m_operands.data1.get(), processor, 0);
    frame[3] = lowByte(m_operands.data2.get(), processor, 0);
    frame[4] = lowByte(m_operands.check.get(), processor, frame[0] ^ frame[1] ^ frame[2] ^ frame[3]);
}

void SendStatement::execute(Processor &processor)
{
    uint8_t frame[5];
    evaluate(processor, frame);
    processor.sendMessage(frame[0], frame[1], frame[2], frame[3], frame[4], m_operands.awaitReply);
}

std::string SendStatement::describe(Processor &processor)
{
    uint8_t frame[5];
    const std::string failure = failureText([&] { evaluate(processor, frame); });
    if (!failure.empty())
        return failure;
    char text[80];
    std::snprintf(text, sizeof text, "SendStatement [%02X %02X %02X %02X %02X] AWAIT REPLY: %s", frame[0],
                  frame[1], frame[2], frame[3], frame[4], m_operands.awaitReply ? "YES" : "NO");
    return text;
}

void addRawMessageStatements(StatementTable &table)
{
    for (const RawKeyword &keyword : rawKeywords)
        table.addStatement(keyword.token, [&keyword](Parser &parser) { return parseRaw(parser, keyword); });
}
