// The IP connection and status-reply statements, and CHADD for serial scripts.
#include "script/ChangeAddressStatement.h"
#include "script/ClearUSRStatement.h"
#include "script/IpConnectionStatement.h"
#include "script/IsConnected.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"
#include "script/Token.h"
#include "script/WaitUSRStatement.h"

#include <cstdio>

namespace {

// Used by CONNECT, DISCONNECT and ISCONNECTED, which raise the generic serial-script error without
// naming the keyword.
void requireIpScript(const Parser &parser)
{
    if (!parser.isIpScript())
        Parser::raise(ScriptError::KeywordNotAllowedInSerialScript);
}

// CLEARUSR and WAITUSR name themselves, as written, in their refusal.
void requireIpScriptNamed(const Parser &parser)
{
    if (!parser.isIpScript())
        Parser::raise(formatScriptError(ScriptError::KeywordNamedNotAllowedInSerialScript,
                                        parser.current().getShownText().c_str()));
}

StatementPtr parseConnection(Parser &parser, bool connect)
{
    requireIpScript(parser);
    parser.advance();
    std::string address = parser.take(TokenCode::String);
    parser.expectEndOfLine();
    return std::make_unique<IpConnectionStatement>(connect, std::move(address));
}

// The index is read before expect consumes the token, and expect then rejects anything that is not
// a variable.
int takeVariable(Parser &parser)
{
    const int index = parser.current().getVariableIndex();
    parser.expect(TokenCode::Variable);
    return index;
}

// Turns a variable index into its letter for describe; for example, index 2 gives 'C'.
char variableLetter(int index)
{
    return static_cast<char>('A' + index);
}

} // namespace

void IpConnectionStatement::execute(Processor &processor)
{
    // The address text is expanded when the statement runs, not when it is parsed.
    const std::string address = processor.expandText(m_address);
    if (m_connect)
        processor.connect(address);
    else
        processor.disconnect(address);
}

std::string IpConnectionStatement::describe(Processor &processor)
{
    const std::string name = m_connect ? "ConnectStatement" : "DisconnectStatement";
    // Checked against the processor at describe time, independently of the parse-time check.
    if (!processor.isIpScript())
        return name + " not allowed in serial ip mode!";
    return name + " " + processor.expandText(m_address);
}

int32_t IsConnected::evaluate(Processor &processor)
{
    // The station text is expanded at each evaluation, and the processor's answer becomes the
    // operand's value.
    return processor.isConnected(processor.expandText(m_address));
}

void ClearUSRStatement::execute(Processor &processor)
{
    // With ALL the address is empty, and the processor receives both the address and the flag.
    processor.clearUsr(m_address, m_all);
}

std::string ClearUSRStatement::describe(Processor &)
{
    return m_all ? "CLEARUSR ALL" : "CLEARUSR " + m_address;
}

void WaitUSRStatement::execute(Processor &processor)
{
    // The timeout is evaluated before the call. The two variable indices tell the processor where
    // the reply's two data values go.
    processor.waitUsr(m_address, m_timeout->evaluate(processor), m_first, m_second);
}

std::string WaitUSRStatement::describe(Processor &processor)
{
    int32_t timeout = 0;
    const std::string failure = describeValue(m_timeout.get(), processor, timeout);
    if (!failure.empty())
        return failure;
    // snprintf truncates the text at 400 bytes. For example, timeout 500 with indices 0 and 1
    // prints @A=DATA1, @B=DATA2.
    char text[400];
    std::snprintf(text, sizeof text, "WaitUSRStatement: from=\"%s\", timeout=%d, @%c=DATA1, @%c=DATA2",
                  m_address.c_str(), timeout, variableLetter(m_first), variableLetter(m_second));
    return text;
}

void ChangeAddressStatement::execute(Processor &processor)
{
    processor.changeAddress(m_address->evaluate(processor));
}

void addIpConnectionStatements(StatementTable &table)
{
    table.addStatement(TokenCode::CONNECT, [](Parser &parser) { return parseConnection(parser, true); });
    table.addStatement(TokenCode::DISCONNECT, [](Parser &parser) { return parseConnection(parser, false); });
    table.addStatement(TokenCode::CLEARUSR, [](Parser &parser) -> StatementPtr {
        requireIpScriptNamed(parser);
        parser.advance();
        // ALL takes the place of the address string; otherwise a quoted address is required, so
        // the address stays empty only with ALL.
        const bool all = parser.check(TokenCode::ALL);
        std::string address;
        if (all)
            parser.advance();
        else
            address = parser.take(TokenCode::String);
        parser.expectEndOfLine();
        return std::make_unique<ClearUSRStatement>(all, std::move(address));
    });
    table.addStatement(TokenCode::WAITUSR, [](Parser &parser) -> StatementPtr {
        requireIpScriptNamed(parser);
        parser.advance();
        std::string address = parser.take(TokenCode::String);
        parser.expect(TokenCode::Comma);
        ExpressionPtr timeout = parser.parseExpression();
        parser.expect(TokenCode::Comma);
        const int first = takeVariable(parser);
        parser.expect(TokenCode::Comma);
        const int second = takeVariable(parser);
        parser.expectEndOfLine();
        return std::make_unique<WaitUSRStatement>(std::move(address), std::move(timeout), first, second);
    });
    const auto changeAddress = [](Parser &parser) -> StatementPtr {
        // Refused when either the parser's IP flag is set or its mode is IpScriptMode.
        if (parser.isIpScript() || parser.getMode() == Parser::IpScriptMode)
            Parser::raise(ScriptError::KeywordNotAllowedInIpScript);
        parser.advance();
        ExpressionPtr address = parser.parseExpression();
        parser.expectEndOfLine();
        return std::make_unique<ChangeAddressStatement>(std::move(address));
    };
    table.addStatement(TokenCode::CHADD, changeAddress);
    // CHADD and CHANGEADDRESS share one parse function and build the same statement.
    table.addStatement(TokenCode::CHANGEADDRESS, changeAddress);
    table.addOperand(TokenCode::ISCONNECTED, [](Parser &parser) -> ExpressionPtr {
        requireIpScript(parser);
        parser.advance();
        // The quoted station follows the keyword directly, without brackets.
        return std::make_unique<IsConnected>(parser.take(TokenCode::String));
    });
}
