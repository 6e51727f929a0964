/*
 * Parses the named-data keywords and runs the two statistics classes whose behaviour differs
 * between serial and IP scripts. The parsing helpers build text, name-and-value and statistic
 * objects from tokens. INCSTAT and GETSTAT share statisticOperands, which reads a quoted station
 * in IP scripts and an address expression otherwise. At run time both check the processor's IP
 * flag to choose between the station path and the address path.
 */
#include "script/NamedDataStatements.h"

#include "script/Parser.h"
#include "script/StatementTable.h"

namespace {

// KEYWORD "text"
template <class T> StatementPtr withText(Parser &parser)
{
    parser.advance();
    std::string text = parser.take(TokenCode::String);
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(text));
}

// KEYWORD "name", expression
template <class T> StatementPtr withNameAndValue(Parser &parser)
{
    parser.advance();
    std::string name = parser.take(TokenCode::String);
    parser.expect(TokenCode::Comma);
    ExpressionPtr value = parser.parseExpression();
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(name), std::move(value));
}

// The device operand of INCSTAT and GETSTAT, then the comma and the statistic's name; makes T
// from either form.
template <class T> std::unique_ptr<T> statisticOperands(Parser &parser)
{
    // The parser's IP flag picks the constructor: a station string leaves m_address null, while an
    // address expression leaves m_station empty.
    if (parser.isIpScript()) {
        std::string station = parser.take(TokenCode::String);
        parser.expect(TokenCode::Comma);
        std::string name = parser.take(TokenCode::String);
        return std::make_unique<T>(std::move(station), std::move(name));
    }
    ExpressionPtr address = parser.parseExpression();
    parser.expect(TokenCode::Comma);
    std::string name = parser.take(TokenCode::String);
    return std::make_unique<T>(std::move(address), std::move(name));
}

} // namespace

void IncStatStatement::execute(Processor &processor)
{
    // The station text is expanded at each run before the IP call, and the address path is skipped
    // entirely.
    if (processor.isIpScript()) {
        processor.incStatIp(processor.expandText(m_station), m_name);
        return;
    }
    // A missing address counts as 0. With 0 nothing is counted and completeStatement is called
    // instead, so an address expression that yields 0 skips the increment.
    const int32_t address = m_address ? m_address->evaluate(processor) : 0;
    if (address != 0)
        processor.incStat(address, m_name);
    else
        processor.completeStatement();
}

int32_t GetStatNode::evaluate(Processor &processor)
{
    if (processor.isIpScript())
        return processor.getStatIp(processor.expandText(m_station), m_name);
    // A null address expression is passed to getStat as address 0.
    return processor.getStat(m_address ? m_address->evaluate(processor) : 0, m_name);
}

void addNamedDataStatements(StatementTable &table)
{
    table.addStatement(TokenCode::DEFINECOUNTER, withText<DefineCounterStatement>);
    table.addStatement(TokenCode::INCCOUNTER, withText<IncCounterStatement>);
    table.addStatement(TokenCode::SETCOUNTER, withNameAndValue<SetCounterStatement>);
    table.addStatement(TokenCode::DEFINEARRAY, withNameAndValue<DefineArrayStatement>);
    // The index expression is parsed before the value, matching the order in which
    // SetArrayStatement evaluates them.
    table.addStatement(TokenCode::SETARRAY, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string name = p.take(TokenCode::String);
        p.expect(TokenCode::Comma);
        ExpressionPtr index = p.parseExpression();
        p.expect(TokenCode::Comma);
        ExpressionPtr value = p.parseExpression();
        p.expectEndOfLine();
        return std::make_unique<SetArrayStatement>(std::move(name), std::move(index), std::move(value));
    });
    table.addStatement(TokenCode::DEFINEFIELD, withText<DefineStringFieldStatement>);
    table.addStatement(TokenCode::SETFIELD, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string name = p.take(TokenCode::String);
        p.expect(TokenCode::Comma);
        std::string text = p.take(TokenCode::String);
        p.expectEndOfLine();
        return std::make_unique<SetFieldStatement>(std::move(name), std::move(text));
    });
    table.addStatement(TokenCode::LOGFIELD, withText<LogFieldStatement>);
    table.addStatement(TokenCode::DEFINESTAT, withText<DefineStatStatement>);
    table.addStatement(TokenCode::DEFINESTATGROUP, withText<DefineStatGroupStatement>);
    table.addStatement(TokenCode::INCSTAT, [](Parser &p) -> StatementPtr {
        p.advance();
        auto statement = statisticOperands<IncStatStatement>(p);
        p.expectEndOfLine();
        return statement;
    });

    // Operands wrap their arguments in brackets, unlike the statements.
    table.addOperand(TokenCode::GETCOUNTER, [](Parser &p) -> ExpressionPtr {
        p.advance();
        p.expect(TokenCode::OpenBracket);
        std::string name = p.take(TokenCode::String);
        p.expect(TokenCode::CloseBracket);
        return std::make_unique<GetCounterNode>(std::move(name));
    });
    table.addOperand(TokenCode::GETARRAY, [](Parser &p) -> ExpressionPtr {
        p.advance();
        p.expect(TokenCode::OpenBracket);
        std::string name = p.take(TokenCode::String);
        p.expect(TokenCode::Comma);
        ExpressionPtr index = p.parseExpression();
        p.expect(TokenCode::CloseBracket);
        return std::make_unique<GetArrayNode>(std::move(name), std::move(index));
    });
    table.addOperand(TokenCode::GETSTAT, [](Parser &p) -> ExpressionPtr {
        p.advance();
        p.expect(TokenCode::OpenBracket);
        // The opening bracket is consumed first, so statisticOperands starts on the device
        // operand.
        auto node = statisticOperands<GetStatNode>(p);
        p.expect(TokenCode::CloseBracket);
        return node;
    });
}
