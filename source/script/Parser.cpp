/*
 * Turns script lines into statements with a recursive-descent parser. The load-time pre-pass looks
 * at only the first token or two and acts on declarations. The full parse finds the keyword's
 * routine in the StatementTable, which builds the statement. parseLine catches each parse failure
 * and stores it as an exception; checkSyntax stops after parsing, while parseAndExecute also runs
 * the statement. Expressions go down the binary precedence table to unary operators and then to
 * primary operands, reading every token through advance.
 */
#include "script/Parser.h"

#include "script/BinaryOperatorNode.h"
#include "script/NumberNode.h"
#include "script/Processor.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"
#include "script/UnaryOperatorNode.h"
#include "script/VariableNode.h"

#include <vector>

namespace {

struct OperatorRule {
    int token;
    BinaryOperator op;
};

// The binary operators from the loosest binding level to the tightest; every level is left-
// associative.
const std::vector<std::vector<OperatorRule>> levels = {
    {{TokenCode::LogicalOr, BinaryOperator::LogicalOr}},
    {{TokenCode::LogicalAnd, BinaryOperator::LogicalAnd}},
    {{TokenCode::BitOr, BinaryOperator::BitOr}},
    {{TokenCode::BitXor, BinaryOperator::BitXor}},
    {{TokenCode::BitAnd, BinaryOperator::BitAnd}},
    {{TokenCode::Equal, BinaryOperator::Equal}, {TokenCode::NotEqual, BinaryOperator::NotEqual}},
    {{TokenCode::Less, BinaryOperator::Less},
     {TokenCode::LessEqual, BinaryOperator::LessEqual},
     {TokenCode::Greater, BinaryOperator::Greater},
     {TokenCode::GreaterEqual, BinaryOperator::GreaterEqual}},
    {{TokenCode::ShiftLeft, BinaryOperator::ShiftLeft}, {TokenCode::ShiftRight, BinaryOperator::ShiftRight}},
    {{TokenCode::Plus, BinaryOperator::Add}, {TokenCode::Minus, BinaryOperator::Subtract}},
    {{TokenCode::Multiply, BinaryOperator::Multiply},
     {TokenCode::Divide, BinaryOperator::Divide},
     {TokenCode::Modulo, BinaryOperator::Modulo}},
};
// parseLevel at this depth is the bottom of the binary levels and hands over to unary parsing.
const int levelCount = static_cast<int>(levels.size());

struct UnaryRule {
    int token;
    UnaryOperator op;
};
// A unary operator applies to the whole unary expression after it, so "-~1" negates the complement
// of 1.
constexpr UnaryRule unaryRules[] = {{TokenCode::Tilde, UnaryOperator::Complement},
                                    {TokenCode::Not, UnaryOperator::Not},
                                    {TokenCode::Plus, UnaryOperator::Plus},
                                    {TokenCode::Minus, UnaryOperator::Negate}};

} // namespace

// Every parse error leaves as a SyntaxException; parseLine and the processor's passes catch it.
void Parser::raise(const std::string &text)
{
    throw SyntaxException(text);
}

// An illegal token stops the parse as soon as it is read, whichever routine asked for it.
void Parser::advance()
{
    m_token = m_scanner.nextToken();
    if (m_token.is(TokenCode::Illegal))
        raise(ScriptError::IllegalToken);
}

// The error names the kind expected and shows the token found; on a match the token is consumed.
void Parser::expect(int kind)
{
    if (!m_token.is(kind))
        raise(formatScriptError(ScriptError::ExpectedFound, Token::getTypeName(kind).c_str(),
                                m_token.getShownText().c_str()));
    advance();
}

std::string Parser::take(int kind)
{
    // A token of another kind is refused before its text is copied.
    if (!m_token.is(kind))
        expect(kind);
    std::string text = m_token.getText();
    advance();
    return text;
}

// Builds no statement. A line counts as executable unless it is blank, REM, LABEL or TESTER.
// Labels, the IP flag and sub-scripts must exist before any line is checked or run, so they are
// handled here.
bool Parser::prepass(std::string_view line, Processor &processor)
{
    m_processor = &processor;
    m_scanner.setLine(line);
    m_token = m_scanner.nextToken();
    switch (m_token.getType()) {
    case TokenCode::EndOfLine:
    case TokenCode::REM:
        return false;
    case TokenCode::LABEL:
        m_token = m_scanner.nextToken();
        // A LABEL without a label token is left for checkSyntax to report.
        if (m_token.is(TokenCode::Label)) {
            if (processor.labelExists(m_token.getText()))
                raise(ScriptError::DuplicateLabel);
            processor.addLabel(m_token.getText());
        }
        return false;
    case TokenCode::TESTER:
        m_token = m_scanner.nextToken();
        // The IP flag is set from the token before the check, so any word other than IP both
        // clears the flag and raises the error.
        m_ipScript = m_token.is(TokenCode::IP);
        if (!m_ipScript)
            raise(formatScriptError(ScriptError::ExpectedFound, Token::getTypeName(TokenCode::IP).c_str(),
                                    m_token.getShownText().c_str()));
        return false;
    case TokenCode::CALLSCRIPT:
        m_token = m_scanner.nextToken();
        // A CALLSCRIPT without a string literal is left for checkSyntax. A file already loaded is
        // not read again, so two calls to the same file share its slot.
        if (!m_token.is(TokenCode::String) || processor.isScriptLoaded(m_token.getText()))
            return true;
        if (processor.getScriptCount() >= MaximumScripts)
            raise(ScriptError::TooManyScripts);
        if (!processor.loadScript(m_token.getText()))
            raise(ScriptError::SubScriptFailedToLoad);
        return true;
    case TokenCode::ABORT:
        // These three keywords act at load time and only in terminal mode; ABORT halts the
        // processor at once.
        if (processor.getMode() != TerminalMode)
            raise(ScriptError::CommandNotValidForCurrentMode);
        processor.halt();
        return true;
    case TokenCode::AUTORUN: {
        m_token = m_scanner.nextToken();
        // Any word other than ON turns auto-run off.
        const bool on = m_token.is(TokenCode::ON);
        if (processor.getMode() != TerminalMode)
            raise(ScriptError::CommandNotValidForCurrentMode);
        processor.setAutoRunFlag(on);
        return true;
    }
    case TokenCode::EXECUTEPROGRAM:
        if (processor.getMode() != TerminalMode)
            raise(ScriptError::CommandNotValidForCurrentMode);
        processor.setExecuteProgramFlag(true);
        return true;
    default:
        return true;
    }
}

StatementPtr Parser::parseStatement(std::string_view line)
{
    m_scanner.setLine(line);
    // The operand count starts again for each line; see parseUnary.
    m_operandCount = 0;
    advance();
    switch (m_token.getType()) {
    case TokenCode::EndOfLine:
    case TokenCode::REM:
    case TokenCode::TESTER:
        // These lines produce no statement; TESTER was already checked by the pre-pass.
        return nullptr;
    case TokenCode::LABEL:
        advance();
        expect(TokenCode::Label);
        expectEndOfLine();
        return nullptr;
    default:
        break;
    }
    // Every other line must start with a keyword that has a routine in the table, and that routine
    // reads the rest of the line.
    const auto *routine = StatementTable::get().findStatement(m_token.getType());
    if (!routine)
        raise(ScriptError::UnexpectedToken);
    return (*routine)(*this);
}

bool Parser::parseLine(std::string_view line, Processor &processor)
{
    m_processor = &processor;
    // The previous statement goes first, so after a failure getStatement gives null rather than a
    // stale statement.
    deleteStatement();
    try {
        m_statement = parseStatement(line);
    } catch (const SyntaxException &e) {
        m_statement.reset();
        m_syntaxException = e;
        // This flag tells the caller which of the two stored exceptions belongs to the latest
        // failure.
        m_lastFailureSyntax = true;
        return false;
    } catch (const RuntimeException &e) {
        m_statement.reset();
        m_runtimeException = e;
        m_lastFailureSyntax = false;
        return false;
    }
    return true;
}

bool Parser::checkSyntax(std::string_view line, Processor &processor)
{
    return parseLine(line, processor);
}

bool Parser::parseAndExecute(std::string_view line, Processor &processor)
{
    if (!parseLine(line, processor))
        return false;
    // A blank, comment or label line succeeds without executing anything.
    if (!m_statement)
        return true;
    try {
        m_statement->execute(processor);
    } catch (const RuntimeException &e) {
        m_runtimeException = e;
        m_lastFailureSyntax = false;
        return false;
    }
    return true;
}

ExpressionPtr Parser::parseExpression()
{
    return parseLevel(0);
}

// Each level parses its operands at the next tighter level and loops while it sees one of its own
// tokens, building left-nested nodes. So "8 - 3 - 2" becomes (8 - 3) - 2 = 3, and "1 + 2 * 3"
// takes 2 * 3 as its right operand, giving 7.
ExpressionPtr Parser::parseLevel(int level)
{
    if (level == levelCount)
        return parseUnary();
    ExpressionPtr left = parseLevel(level + 1);
    for (;;) {
        const OperatorRule *matched = nullptr;
        // The tokens within one level differ, so at most one rule matches.
        for (const auto &rule : levels[level])
            if (m_token.is(rule.token))
                matched = &rule;
        if (!matched)
            return left;
        advance();
        ExpressionPtr right = parseLevel(level + 1);
        left = std::make_unique<BinaryOperatorNode>(matched->op, std::move(left), std::move(right));
    }
}

ExpressionPtr Parser::parseUnary()
{
    // Every operand, unary operator and bracket passes here and takes at least one character, so a
    // line within the length limit never gets this far; a longer one (still parsed, and reported
    // as too long when read) could otherwise nest or chain deep enough to exhaust the stack.
    if (++m_operandCount > Processor::MaximumLineLength)
        raise(ScriptError::StatementTooLong);
    for (const auto &rule : unaryRules)
        if (m_token.is(rule.token)) {
            advance();
            // The operand is parsed by parseUnary again, so operators stack up, and each one adds
            // to the operand count.
            return std::make_unique<UnaryOperatorNode>(rule.op, parseUnary());
        }
    return parsePrimary();
}

ExpressionPtr Parser::parsePrimary()
{
    if (m_token.is(TokenCode::Number)) {
        auto node = std::make_unique<NumberNode>(m_token.getValue());
        advance();
        return node;
    }
    if (m_token.is(TokenCode::Variable)) {
        auto node = std::make_unique<VariableNode>(m_token.getVariableIndex());
        advance();
        return node;
    }
    // A bracket restarts at the loosest level, and its close must follow the inner expression.
    if (m_token.is(TokenCode::OpenBracket)) {
        advance();
        ExpressionPtr inner = parseExpression();
        expect(TokenCode::CloseBracket);
        return inner;
    }
    // An operand missing at the end of the line gets its own error rather than the generic
    // unexpected-token one.
    if (m_token.is(TokenCode::EndOfLine))
        raise(ScriptError::UnexpectedEndOfLine);
    // Any other operand keyword is parsed by its routine from the StatementTable's operand table.
    const auto *routine = StatementTable::get().findOperand(m_token.getType());
    if (!routine)
        raise(ScriptError::UnexpectedToken);
    return (*routine)(*this);
}
