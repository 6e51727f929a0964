// The link settings statements: the serial line, its timing, the reply time-out and the retries.
#include "script/LinkSettingStatement.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"

namespace {

using Description = LinkSettingStatement::Description;

// One row per expression-valued keyword: its token, the Processor setter, how it describes itself
// and the name used in that description.
struct ValueSetting {
    int token;
    LinkSettingStatement::Operation operation;
    Description description;
    const char *name;
};

// Only REPLYTIMEOUT and RETRY describe themselves; every other row yields an empty description.
constexpr ValueSetting valueSettings[] = {
    {TokenCode::BAUDRATE, &Processor::setBaudRate, Description::None, ""},
    {TokenCode::DATABITS, &Processor::setDataBits, Description::None, ""},
    {TokenCode::INTERCHARTIMEOUT, &Processor::setInterCharTimeout, Description::None, ""},
    {TokenCode::INTERPACKETTIMEOUT, &Processor::setInterPacketTimeout, Description::None, ""},
    {TokenCode::REPLYTIMEOUT, &Processor::setReplyTimeout, Description::Name, "ReplyTimeoutStatement"},
    {TokenCode::RETRY, &Processor::setRetries, Description::NameAndValue, "RetryStatement"},
};

struct Word {
    int token;
    int32_t code;
};

// The words of PARITY and STOPBITS with the codes of the settings file.
constexpr Word parityWords[] = {{TokenCode::NONE, 0},
                                {TokenCode::ODD, 1},
                                {TokenCode::EVEN, 2},
                                {TokenCode::MARK, 3},
                                {TokenCode::SPACE, 4}};
constexpr Word stopBitWords[] = {
    {TokenCode::ONESTOPBIT, 0}, {TokenCode::ONEFIVESTOPBITS, 1}, {TokenCode::TWOSTOPBITS, 2}};

// Parses PARITY or STOPBITS. The word after the keyword is matched against the table, and its code
// is stored in place of an expression; for example, PARITY EVEN stores 2. A word not in the table
// raises the given error.
template <std::size_t N>
StatementPtr parseWord(Parser &parser, const Word (&words)[N], const char *unknown,
                       LinkSettingStatement::Operation operation)
{
    parser.advance();
    for (const Word &word : words)
        if (parser.check(word.token)) {
            parser.advance();
            parser.expectEndOfLine();
            return std::make_unique<LinkSettingStatement>(operation, nullptr, word.code, Description::None,
                                                          "");
        }
    Parser::raise(unknown);
}

} // namespace

// A null expression marks a word setting, so the stored code is passed to the setter instead.
void LinkSettingStatement::execute(Processor &processor)
{
    (processor.*m_operation)(m_value ? m_value->evaluate(processor) : m_code);
}

std::string LinkSettingStatement::describe(Processor &processor)
{
    if (m_description == Description::None)
        return {};
    if (m_description == Description::Name)
        return m_name;
    int32_t value = 0;
    // Without an expression the value shown stays 0. NameAndValue is used only by RETRY, which is
    // always built with an expression.
    const std::string failure = m_value ? describeValue(m_value.get(), processor, value) : std::string();
    return failure.empty() ? std::string(m_name) + " " + std::to_string(value) : failure;
}

void addLinkSettingStatements(StatementTable &table)
{
    for (const ValueSetting &setting : valueSettings)
        table.addStatement(setting.token, [&setting](Parser &parser) -> StatementPtr {
            parser.advance();
            ExpressionPtr value = parser.parseExpression();
            parser.expectEndOfLine();
            return std::make_unique<LinkSettingStatement>(setting.operation, std::move(value), 0,
                                                          setting.description, setting.name);
        });
    table.addStatement(TokenCode::PARITY, [](Parser &parser) {
        return parseWord(parser, parityWords, ScriptError::UnknownParityBits, &Processor::setParity);
    });
    table.addStatement(TokenCode::STOPBITS, [](Parser &parser) {
        return parseWord(parser, stopBitWords, ScriptError::UnknownStopBits, &Processor::setStopBits);
    });
}
