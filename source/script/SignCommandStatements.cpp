// SETASPECT, TESTASPECT and MESSAGE: a sign commanded by aspect or text rather than by bytes.
#include "script/MessageStatement.h"
#include "script/OptionWords.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/SetAspectStatement.h"
#include "script/StatementTable.h"
#include "script/TestAspectStatement.h"

#include <cstdio>

namespace {

// The device operand: an expression on the serial link, the address literal over IP.
void parseDevice(Parser &parser, SignCommand &command)
{
    // The statement routine is called with the keyword as the current token, so this steps past it
    // to the device operand.
    parser.advance();
    // In an IP script the device is a string literal that stays unexpanded until run time; on the
    // serial link it is an expression that is evaluated on each run.
    if (parser.isIpScript())
        command.ipAddress = parser.take(TokenCode::String);
    else
        command.address = parser.parseExpression();
    // A comma must separate the device from the aspect or text literal; the literal is kept as
    // written.
    parser.expect(TokenCode::Comma);
    command.literal = parser.take(TokenCode::String);
}

// The describe text of a statement with a trailing word, or the operand's failure alone.
template <typename F> std::string describeWith(const std::string &failure, F text)
{
    // text() is called only when the operand's evaluation succeeded, so a partly built description
    // never reaches the viewer.
    return failure.empty() ? text() : failure;
}

} // namespace

// An empty ipAddress selects the serial path; parseDevice fills exactly one of address and
// ipAddress, so address is set whenever this branch uses it. The cast keeps the low 8 bits of the
// evaluated address, e.g. 300 becomes 44 and -1 becomes 255.
void SignCommand::run(Processor &processor, const std::function<void(uint8_t)> &serial,
                      const std::function<void(const std::string &)> &ip) const
{
    if (ipAddress.empty())
        serial(static_cast<uint8_t>(address->evaluate(processor)));
    else
        ip(processor.expandText(ipAddress));
}

// Either evaluation can throw; the statements' describe methods catch this through failureText.
std::string SignCommand::describe(Processor &processor, const char *name) const
{
    // snprintf cuts the line at 599 characters rather than overrunning the buffer. The serial form
    // prints the evaluated address as an int, without the byte cast that run applies.
    char text[600];
    if (ipAddress.empty())
        std::snprintf(text, sizeof text, "%s %d, %s", name, address->evaluate(processor), literal.c_str());
    else
        std::snprintf(text, sizeof text, "%s %s, %s", name, processor.expandText(ipAddress).c_str(),
                      literal.c_str());
    return text;
}

void SetAspectStatement::execute(Processor &processor)
{
    // The lambdas capture by reference and are called synchronously inside run, so the literal is
    // handed to the Processor unexpanded with the bright flag.
    m_command.run(
        processor, [&](uint8_t address) { processor.setAspect(address, m_command.literal, m_bright); },
        [&](const std::string &text) { processor.setAspectIp(text, m_command.literal, m_bright); });
}

std::string SetAspectStatement::describe(Processor &processor)
{
    std::string text;
    // If the description throws, text stays empty and failure holds the exception's text.
    const std::string failure =
        failureText([&] { text = m_command.describe(processor, "SetAspectStatement"); });
    // For example, address 5 with the bright flag set gives "SetAspectStatement 5, <literal>,
    // BRIGHT".
    return describeWith(failure, [&] { return text + ", " + (m_bright ? "BRIGHT" : "DIM"); });
}

void TestAspectStatement::execute(Processor &processor)
{
    m_command.run(
        processor, [&](uint8_t address) { processor.testAspect(address, m_command.literal); },
        [&](const std::string &text) { processor.testAspectIp(text, m_command.literal); });
}

std::string TestAspectStatement::describe(Processor &processor)
{
    std::string text;
    const std::string failure =
        failureText([&] { text = m_command.describe(processor, "TestAspectStatement"); });
    return describeWith(failure, [&] { return text; });
}

void MessageStatement::execute(Processor &processor)
{
    m_command.run(
        processor, [&](uint8_t address) { processor.setMessage(address, m_command.literal, m_lanterns); },
        [&](const std::string &text) { processor.setMessageIp(text, m_command.literal, m_lanterns); });
}

std::string MessageStatement::describe(Processor &processor)
{
    std::string text;
    const std::string failure =
        failureText([&] { text = m_command.describe(processor, "MessageStatement"); });
    return describeWith(failure, [&] { return text + ", Lanterns " + (m_lanterns ? "ON" : "OFF"); });
}

void addSignCommandStatements(StatementTable &table)
{
    // After the device and literal, BRIGHT or DIM must follow, and the word read becomes the
    // bright flag; IP scripts report an error that also names MDFIVE.
    table.addStatement(TokenCode::SETASPECT, [](Parser &parser) -> StatementPtr {
        SignCommand command;
        parseDevice(parser, command);
        const bool bright = parseOptionWord(parser, TokenCode::BRIGHT, TokenCode::DIM,
                                            parser.isIpScript() ? ScriptError::ExpectedDIMBRIGHTOrMDFIVEFound
                                                                : ScriptError::ExpectedDIMOrBRIGHTFound);
        return std::make_unique<SetAspectStatement>(std::move(command), bright);
    });
    table.addStatement(TokenCode::TESTASPECT, [](Parser &parser) -> StatementPtr {
        SignCommand command;
        parseDevice(parser, command);
        // IP scripts pass the rest of the line to parseOptionWord with no words and no error text;
        // serial scripts must end the line after the literal.
        if (parser.isIpScript())
            parseOptionWord(parser, 0, 0, nullptr);
        else
            parser.expectEndOfLine();
        return std::make_unique<TestAspectStatement>(std::move(command));
    });
    table.addStatement(TokenCode::MESSAGE, [](Parser &parser) -> StatementPtr {
        SignCommand command;
        parseDevice(parser, command);
        // LANTERNS is the only named word here, and its result becomes the lanterns flag; serial
        // scripts pass no error text.
        const bool lanterns =
            parseOptionWord(parser, TokenCode::LANTERNS, 0,
                            parser.isIpScript() ? ScriptError::ExpectedLANTERNSOrMDFIVEFound : nullptr);
        return std::make_unique<MessageStatement>(std::move(command), lanterns);
    });
}
