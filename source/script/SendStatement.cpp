/*
 * Registers the raw message keywords, BYTESEQ and the exchange-reading operands with the statement
 * table, parses each into a SendStatement or ByteSeqStatement, and runs them. Whether a statement
 * takes the serial or the IP form is fixed at parse time by parser.isIpScript and stored in the
 * statement. At run time each operand expression is evaluated and cut to its low byte, and absent
 * operands take defaults. The bytes then go to one of the Processor's send operations. describe
 * evaluates the same way but only formats the bytes.
 */
#include "script/SendStatement.h"

#include "core/base/Crc.h"
#include "script/ArrayNode.h"
#include "script/ByteSeqStatement.h"
#include "script/CommsErrorNode.h"
#include "script/MsgCrcNode.h"
#include "script/NoReplyNode.h"
#include "script/Parser.h"
#include "script/PktCrcNode.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"

#include <cstdio>

namespace {

// How the serial operands are read. AddressAndData is an address then two data bytes;
// AddressOptionalData makes the data optional. BroadcastData has data only, so the frame goes to
// the broadcast address. Packet has a code operand between address and data.
enum class Form { AddressAndData, AddressOptionalData, BroadcastData, Packet, ByteList };
// The IP transport options a form takes after its operands.
enum class Transport { TcpOnly, TcpDefault, UdpDefault };

// mayAwait allows a trailing "?" that makes the send await a reply. transport decides which IP
// options the form accepts and its default when none is named.
struct RawKeyword {
    int token;
    uint8_t code;
    Form form;
    bool mayAwait;
    Transport transport;
    // IP: a list of at least two data bytes (the multi-byte form from three).
    bool byteList;
};

// The keywords with their control codes and forms.
constexpr RawKeyword rawKeywords[] = {
    {TokenCode::SET, 0x20, Form::AddressAndData, true, Transport::TcpOnly, false},
    {TokenCode::ACK, 0x21, Form::AddressAndData, false, Transport::TcpOnly, true},
    {TokenCode::STATREQ, 0x22, Form::AddressOptionalData, true, Transport::TcpOnly, false},
    {TokenCode::STATREP, 0x23, Form::AddressAndData, false, Transport::TcpOnly, false},
    {TokenCode::TEST, 0x24, Form::AddressAndData, true, Transport::TcpOnly, false},
    {TokenCode::REQTESTRES, 0x25, Form::AddressOptionalData, true, Transport::TcpOnly, false},
    {TokenCode::TESTRES, 0x26, Form::AddressAndData, false, Transport::TcpOnly, true},
    {TokenCode::FLASHER, 0x27, Form::BroadcastData, false, Transport::UdpDefault, false},
    {TokenCode::LUMINANCE, 0x2A, Form::BroadcastData, false, Transport::UdpDefault, false},
    {TokenCode::MMI, 0x2B, Form::AddressAndData, true, Transport::TcpOnly, false},
    {TokenCode::MMC, 0x2C, Form::AddressAndData, true, Transport::TcpOnly, true},
    {TokenCode::DEVREQ, 0x30, Form::AddressOptionalData, true, Transport::TcpOnly, false},
    {TokenCode::DEVREP, 0x31, Form::AddressAndData, false, Transport::TcpOnly, false},
    {TokenCode::PACKET, 0x00, Form::Packet, true, Transport::TcpDefault, false},
};

ExpressionPtr commaThenExpression(Parser &parser)
{
    parser.expect(TokenCode::Comma);
    return parser.parseExpression();
}

bool isOptionWord(const Parser &parser)
{
    return parser.check(TokenCode::TCP) || parser.check(TokenCode::UDP) || parser.check(TokenCode::MDFIVE);
}

// After a comma: TCP or UDP (where the form takes them), optionally followed by ", MDFIVE", or
// MDFIVE alone. Returns whether UDP was chosen (the form's default when neither is given).
bool parseOptions(Parser &parser, Transport transport)
{
    // TcpOnly forms accept only MDFIVE here. TcpDefault and UdpDefault forms also accept TCP or
    // UDP first, so "UDP, MDFIVE", "TCP" and "MDFIVE" are all valid for them.
    bool udp = transport == Transport::UdpDefault;
    const bool choosable = transport != Transport::TcpOnly;
    if (choosable && (parser.check(TokenCode::TCP) || parser.check(TokenCode::UDP))) {
        udp = parser.check(TokenCode::UDP);
        parser.advance();
        if (!parser.check(TokenCode::Comma))
            return udp;
        parser.advance();
    } else if (!parser.check(TokenCode::MDFIVE)) {
        // FLASHER and LUMINANCE have a wording of their own.
        if (choosable)
            Parser::raise(formatScriptError(transport == Transport::UdpDefault
                                                ? ScriptError::ExpectedTCPUDPCommaOrMDFIVEFound
                                                : ScriptError::ExpectedTCPUDPOrMDFIVEFound,
                                            parser.current().getShownText().c_str()));
    }
    // This is reached after "TCP," or "UDP," as well as directly, so MDFIVE is demanded after a
    // transport and comma. A TcpOnly form that names TCP or UDP reaches this expect with that word
    // as the current token.
    parser.expect(TokenCode::MDFIVE);
    return udp;
}

// IP: a comma, then either an option group (which ends the operands) or one more expression.
// Returns false at the option group or when no comma follows.
bool nextIpOperand(Parser &parser, Transport transport, bool &udp, ExpressionPtr &operand)
{
    // Without a comma the operand list simply ends; the caller decides whether that is too early.
    if (!parser.check(TokenCode::Comma))
        return false;
    parser.advance();
    // TCP, UDP or MDFIVE after a comma starts the options and is never parsed as an expression.
    if (isOptionWord(parser)) {
        udp = parseOptions(parser, transport);
        return false;
    }
    operand = parser.parseExpression();
    return true;
}

void endWithAwait(Parser &parser, bool mayAwait, bool &awaitReply)
{
    if (mayAwait && parser.check(TokenCode::Question)) {
        awaitReply = true;
        parser.advance();
    }
    parser.expectEndOfLine();
}

// The operands after an IP form's address: the fixed ones of the form, then a list for the
// multi-byte keywords and BYTESEQ, then the options.
std::vector<ExpressionPtr> parseIpOperands(Parser &parser, std::size_t required, bool list, std::size_t limit,
                                           const char *tooLong, Transport transport, bool &udp)
{
    // udp starts at the form's default, so it holds when no options are written.
    udp = transport == Transport::UdpDefault;
    std::vector<ExpressionPtr> operands;
    ExpressionPtr operand;
    while (nextIpOperand(parser, transport, udp, operand)) {
        operands.push_back(std::move(operand));
        // A fixed form stops at its count and may then take only options. A list form keeps
        // reading and checks its count after each push, so limit + 1 operands raise tooLong (1024
        // for raw messages).
        if (!list && operands.size() == required)
            break;
        if (operands.size() > limit)
            Parser::raise(tooLong);
    }
    if (!list && operands.size() == required && parser.check(TokenCode::Comma)) {
        parser.advance();
        udp = parseOptions(parser, transport);
    }
    // With fewer than required, a comma is demanded where the operands stopped, so the error
    // points at that position.
    if (operands.size() < required)
        parser.expect(TokenCode::Comma);
    return operands;
}

StatementPtr parseIpRaw(Parser &parser, const RawKeyword &keyword, SendStatement::Operands operands)
{
    operands.ip = true;
    operands.ipAddress = parser.take(TokenCode::String);
    // STATREQ, REQTESTRES and DEVREQ take no data or two bytes: read what is there, then check.
    const std::size_t required = keyword.form == Form::Packet                ? 3
                                 : keyword.form == Form::AddressOptionalData ? 0
                                                                             : 2;
    // Packet needs its code and two data bytes, so 3. The optional forms use 0, which no count
    // equals after a push, so they read to the end and are checked below.
    std::vector<ExpressionPtr> values =
        parseIpOperands(parser, required, keyword.byteList, SendStatement::MaximumMessageBytes,
                        ScriptError::MessageBytesLengthTooLong1023, keyword.transport, operands.udp);
    // A single data byte of an optional form is refused by demanding the missing second one. More
    // than two are refused as an unexpected comma, so only 0 or 2 pass.
    if (keyword.form == Form::AddressOptionalData && values.size() == 1)
        parser.expect(TokenCode::Comma);
    if (keyword.form == Form::AddressOptionalData && values.size() > 2)
        Parser::raise(formatScriptError(ScriptError::ExpectedFound, "end of line", ","));
    std::size_t next = 0;
    // PACKET's first value is its code.
    if (keyword.form == Form::Packet)
        operands.code = std::move(values[next++]);
    // More than two remaining values arise only for the byte-list keywords ACK, TESTRES and MMC:
    // ACK "st", 1, 2, 3 stores bytes 1, 2, 3 and leaves data1 and data2 absent. Exactly two go to
    // data1 and data2. None leaves both absent, so they evaluate to 0.
    if (values.size() - next > 2) {
        for (; next < values.size(); ++next)
            operands.bytes.push_back(std::move(values[next]));
    } else if (values.size() - next == 2) {
        operands.data1 = std::move(values[next]);
        operands.data2 = std::move(values[next + 1]);
    }
    endWithAwait(parser, keyword.mayAwait, operands.awaitReply);
    return std::make_unique<SendStatement>(std::move(operands));
}

StatementPtr parseRaw(Parser &parser, const RawKeyword &keyword)
{
    // MMI is refused before the keyword is consumed, both in an IP script and in IP script mode.
    if (keyword.token == TokenCode::MMI && (parser.isIpScript() || parser.getMode() == Parser::IpScriptMode))
        Parser::raise(ScriptError::KeywordNotAllowedInIpScript);
    parser.advance();
    SendStatement::Operands operands;
    operands.fixedCode = keyword.code;
    // The IP form starts with an address string rather than an expression, so it is read
    // separately.
    if (parser.isIpScript())
        return parseIpRaw(parser, keyword, std::move(operands));
    bool dataNeeded = true;
    if (keyword.form != Form::BroadcastData) {
        operands.address = parser.parseExpression();
        if (keyword.form == Form::Packet)
            operands.code = commaThenExpression(parser);
        // An optional form with no following comma takes no data and no check. STATREQ 5 sends
        // address 5, code 0x22, data 0, 0 and the computed check.
        dataNeeded = keyword.form != Form::AddressOptionalData || parser.check(TokenCode::Comma);
        if (dataNeeded)
            operands.data1 = commaThenExpression(parser);
    } else {
        // FLASHER and LUMINANCE have no address operand, so their frame goes to BroadcastAddress.
        operands.data1 = parser.parseExpression();
    }
    if (dataNeeded) {
        operands.data2 = commaThenExpression(parser);
        // A further operand replaces the computed check byte.
        if (parser.check(TokenCode::Comma))
            operands.check = commaThenExpression(parser);
    }
    endWithAwait(parser, keyword.mayAwait, operands.awaitReply);
    return std::make_unique<SendStatement>(std::move(operands));
}

StatementPtr parseByteSequence(Parser &parser)
{
    parser.advance();
    const bool ip = parser.isIpScript();
    std::string address;
    bool udp = false;
    std::vector<ExpressionPtr> bytes;
    if (ip) {
        address = parser.take(TokenCode::String);
        // At least one byte is read as a list with TCP as the default. One past MaximumBytes
        // raises the length error.
        bytes = parseIpOperands(parser, 1, true, ByteSeqStatement::MaximumBytes,
                                ScriptError::ByteSequenceLengthTooLong63, Transport::TcpDefault, udp);
    } else {
        bytes.push_back(parser.parseExpression());
        while (parser.check(TokenCode::Comma)) {
            bytes.push_back(commaThenExpression(parser));
            // The count is checked after each push, so MaximumBytes + 1 bytes raise the error.
            if (bytes.size() > ByteSeqStatement::MaximumBytes)
                Parser::raise(ScriptError::ByteSequenceLengthTooLong63);
        }
    }
    bool awaitReply = false;
    // BYTESEQ always allows the trailing "?".
    endWithAwait(parser, true, awaitReply);
    return std::make_unique<ByteSeqStatement>(std::move(bytes), ip, std::move(address), awaitReply, udp);
}

uint8_t lowByte(ExpressionNode *expression, Processor &processor, uint8_t absent)
{
    // Only the low byte is kept: 300 gives 44 and -1 gives 0xFF. An absent operand takes the
    // caller's default without any evaluation.
    return expression ? static_cast<uint8_t>(expression->evaluate(processor)) : absent;
}

std::vector<uint8_t> lowBytes(const std::vector<ExpressionPtr> &expressions, Processor &processor)
{
    std::vector<uint8_t> bytes;
    for (const auto &expression : expressions)
        bytes.push_back(lowByte(expression.get(), processor, 0));
    return bytes;
}

ExpressionPtr parseArray(Parser &parser, int kind)
{
    parser.advance();
    parser.expect(TokenCode::OpenSquare);
    ExpressionPtr index = parser.parseExpression();
    parser.expect(TokenCode::CloseSquare);
    return std::make_unique<ArrayNode>(kind, std::move(index));
}

ExpressionPtr parseMsgCrc(Parser &parser)
{
    parser.advance();
    parser.expect(TokenCode::OpenBracket);
    std::string literal = parser.take(TokenCode::String);
    parser.expect(TokenCode::CloseBracket);
    return std::make_unique<MsgCrcNode>(std::move(literal));
}

ExpressionPtr parsePktCrc(Parser &parser)
{
    parser.advance();
    parser.expect(TokenCode::OpenBracket);
    std::array<ExpressionPtr, 4> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            parser.expect(TokenCode::Comma);
        bytes[i] = parser.parseExpression();
    }
    parser.expect(TokenCode::CloseBracket);
    return std::make_unique<PktCrcNode>(std::move(bytes));
}

} // namespace

void SendStatement::evaluate(Processor &processor, uint8_t frame[5])
{
    frame[0] = lowByte(m_operands.address.get(), processor, BroadcastAddress);
    frame[1] = lowByte(m_operands.code.get(), processor, m_operands.fixedCode);
    frame[2] = lowByte(m_operands.data1.get(), processor, 0);
    frame[3] = lowByte(m_operands.data2.get(), processor, 0);
    // The default check is the XOR of the four bytes already set, so it must be computed last.
    // Address 0x05, code 0x20 and data 0x01, 0x02 give 0x26.
    frame[4] = lowByte(m_operands.check.get(), processor, frame[0] ^ frame[1] ^ frame[2] ^ frame[3]);
}

void SendStatement::evaluateIp(Processor &processor, uint8_t message[3])
{
    message[0] = lowByte(m_operands.code.get(), processor, m_operands.fixedCode);
    message[1] = lowByte(m_operands.data1.get(), processor, 0);
    message[2] = lowByte(m_operands.data2.get(), processor, 0);
}

void SendStatement::execute(Processor &processor)
{
    if (!m_operands.ip) {
        uint8_t frame[5];
        evaluate(processor, frame);
        processor.sendMessage(frame[0], frame[1], frame[2], frame[3], frame[4], m_operands.awaitReply);
        return;
    }
    // The address text is expanded on each execution, so it can differ from one execution to the
    // next.
    const std::string address = processor.expandText(m_operands.ipAddress);
    uint8_t message[3];
    evaluateIp(processor, message);
    // The multi-byte form sends the code with the listed bytes. Otherwise the three-byte message
    // is sent with its transport choice.
    if (!m_operands.bytes.empty())
        processor.sendPacketIp(address, message[0], lowBytes(m_operands.bytes, processor),
                               m_operands.awaitReply);
    else
        processor.sendMessageIp(address, message[0], message[1], message[2], m_operands.awaitReply,
                                m_operands.udp);
}

std::string SendStatement::describe(Processor &processor)
{
    char text[320];
    const char *await = m_operands.awaitReply ? "YES" : "NO";
    if (m_operands.ip) {
        uint8_t message[3];
        std::string address;
        // Address expansion and evaluation run inside failureText. If it reports a failure, that
        // text is returned in place of the description.
        const std::string failure = failureText([&] {
            address = processor.expandText(m_operands.ipAddress);
            evaluateIp(processor, message);
        });
        if (!failure.empty())
            return failure;
        // snprintf cuts a long address to fit the 320-character buffer.
        std::snprintf(text, sizeof text, "SendStatement %s [%02X %02X %02X] AWAIT REPLY: %s", address.c_str(),
                      message[0], message[1], message[2], await);
        return text;
    }
    uint8_t frame[5];
    const std::string failure = failureText([&] { evaluate(processor, frame); });
    if (!failure.empty())
        return failure;
    std::snprintf(text, sizeof text, "SendStatement [%02X %02X %02X %02X %02X] AWAIT REPLY: %s", frame[0],
                  frame[1], frame[2], frame[3], frame[4], await);
    return text;
}

void ByteSeqStatement::execute(Processor &processor)
{
    // Only the IP form has an address to expand.
    const std::string address = m_ip ? processor.expandText(m_ipAddress) : std::string();
    const std::vector<uint8_t> bytes = lowBytes(m_bytes, processor);
    if (m_ip)
        processor.sendByteSequenceIp(address, bytes, m_awaitReply, m_udp);
    else
        processor.sendByteSequence(bytes, m_awaitReply);
}

int32_t MsgCrcNode::evaluate(Processor &processor)
{
    // The CRC is taken over the expanded text after padMessageText, so it matches the padded text,
    // not the literal as written.
    const std::string text = Processor::padMessageText(processor.expandText(m_literal));
    return calculateCrc12(text.data(), static_cast<int>(text.size()));
}

void addRawMessageStatements(StatementTable &table)
{
    for (const RawKeyword &keyword : rawKeywords)
        table.addStatement(keyword.token, [&keyword](Parser &parser) { return parseRaw(parser, keyword); });
    table.addStatement(TokenCode::BYTESEQ, parseByteSequence);
    // RX and TX each take a bracketed index and differ only in the kind passed to ArrayNode.
    table.addOperand(TokenCode::RX, [](Parser &p) { return parseArray(p, ArrayNode::RxKind); });
    table.addOperand(TokenCode::TX, [](Parser &p) { return parseArray(p, ArrayNode::TxKind); });
    table.addOperand(TokenCode::NOREPLY, [](Parser &p) -> ExpressionPtr {
        p.advance();
        return std::make_unique<NoReplyNode>();
    });
    table.addOperand(TokenCode::COMMSERROR, [](Parser &p) -> ExpressionPtr {
        p.advance();
        return std::make_unique<CommsErrorNode>();
    });
    // MSGCRC takes one string literal in brackets. PKTCRC takes exactly four comma-separated
    // expressions in brackets.
    table.addOperand(TokenCode::MSGCRC, parseMsgCrc);
    table.addOperand(TokenCode::PKTCRC, parsePktCrc);
}
