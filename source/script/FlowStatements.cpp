// The flow statements and operands: waits, assignment, DISPLAY, jumps, calls, stepping switches,
// the terminal controls, and the elapsed-time, version and platform queries.
#include "script/AssignmentStatement.h"
#include "script/CallScriptStatement.h"
#include "script/DisplayStatement.h"
#include "script/ElapsedTimeNode.h"
#include "script/FlagStatement.h"
#include "script/GetVersionNode.h"
#include "script/IfStatement.h"
#include "script/IsWin9xNode.h"
#include "script/IsWinNTNode.h"
#include "script/LabelStatement.h"
#include "script/Parser.h"
#include "script/ProcessorCallStatement.h"
#include "script/ScriptError.h"
#include "script/StatementTable.h"
#include "script/VariableNode.h"
#include "script/WaitStatement.h"

namespace {

// A label of the current script, required to exist already (GOTO and IF; the pre-pass has
// registered every label of the script by now).
std::string takeKnownLabel(Parser &parser)
{
    // CALL skips this check and takes its label unverified; only GOTO and IF go through here.
    const std::string label = parser.take(TokenCode::Label);
    if (!parser.processor().labelExists(label))
        Parser::raise(ScriptError::LabelNotFound);
    return label;
}

// A keyword followed by nothing else.
template <typename T> StatementPtr bare(Parser &parser)
{
    // Skips the keyword token itself; expectEndOfLine then refuses any further token on the line.
    parser.advance();
    parser.expectEndOfLine();
    return std::make_unique<T>();
}

// A keyword and one expression.
template <typename T> StatementPtr withExpression(Parser &parser)
{
    parser.advance();
    ExpressionPtr value = parser.parseExpression();
    parser.expectEndOfLine();
    return std::make_unique<T>(std::move(value));
}

// Shared by the three WAIT keywords. The unit constant chosen by the caller is stored beside the
// count expression, which is not evaluated until the statement runs; for example, WAITSECS 5 keeps
// SecondUnit and the expression 5.
StatementPtr waitIn(Parser &parser, int32_t unitMs)
{
    parser.advance();
    ExpressionPtr value = parser.parseExpression();
    parser.expectEndOfLine();
    return std::make_unique<WaitStatement>(unitMs, std::move(value));
}

// These operands take no arguments: only the keyword token is consumed, and the node does all its
// work when it is evaluated.
template <typename T> ExpressionPtr operand(Parser &parser)
{
    parser.advance();
    return std::make_unique<T>();
}

} // namespace

// Registers each keyword's parse function with the table. Each function starts on the keyword
// token; most must consume the whole line, and the log keywords below are the exception.
void addFlowStatements(StatementTable &table)
{
    table.addStatement(TokenCode::WAITMILLI,
                       [](Parser &p) { return waitIn(p, WaitStatement::MillisecondUnit); });
    table.addStatement(TokenCode::WAITSECS, [](Parser &p) { return waitIn(p, WaitStatement::SecondUnit); });
    table.addStatement(TokenCode::WAITMINS, [](Parser &p) { return waitIn(p, WaitStatement::MinuteUnit); });
    // A line beginning with a variable is an assignment. The variable's index is read from the
    // token before advance moves past it.
    table.addStatement(TokenCode::Variable, [](Parser &p) -> StatementPtr {
        const int index = p.current().getVariableIndex();
        p.advance();
        p.expect(TokenCode::Assign);
        ExpressionPtr value = p.parseExpression();
        p.expectEndOfLine();
        return std::make_unique<AssignmentStatement>(index, std::move(value));
    });
    table.addStatement(TokenCode::DISPLAY, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string literal = p.take(TokenCode::String);
        p.expectEndOfLine();
        return std::make_unique<DisplayStatement>(std::move(literal));
    });
    table.addStatement(TokenCode::GOTO, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string label = takeKnownLabel(p);
        p.expectEndOfLine();
        return std::make_unique<GotoStatement>(std::move(label));
    });
    table.addStatement(TokenCode::IF, [](Parser &p) -> StatementPtr {
        p.advance();
        ExpressionPtr condition = p.parseExpression();
        p.expect(TokenCode::THEN);
        std::string label = takeKnownLabel(p);
        p.expectEndOfLine();
        return std::make_unique<IfStatement>(std::move(condition), std::move(label));
    });
    table.addStatement(TokenCode::CALL, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string label = p.take(TokenCode::Label);
        p.expectEndOfLine();
        return std::make_unique<CallStatement>(std::move(label));
    });
    table.addStatement(TokenCode::CALLSCRIPT, [](Parser &p) -> StatementPtr {
        p.advance();
        std::string file = p.take(TokenCode::String);
        std::string label;
        // The label is optional and follows a comma. labelGiven is passed on separately, so the
        // statement knows whether a label was written without inferring it from the string.
        const bool labelGiven = p.check(TokenCode::Comma);
        if (labelGiven) {
            p.advance();
            label = p.take(TokenCode::Label);
        }
        p.expectEndOfLine();
        return std::make_unique<CallScriptStatement>(std::move(file), std::move(label), labelGiven);
    });
    table.addStatement(TokenCode::RETURN, bare<ReturnStatement>);
    table.addStatement(TokenCode::NOSTEP, withExpression<NoStepStatement>);
    table.addStatement(TokenCode::FASTSEQ, withExpression<FastSequenceStatement>);
    table.addStatement(TokenCode::AUTOSTEP, bare<AutoStepStatement>);
    // CLEAR and CLS build the same statement.
    table.addStatement(TokenCode::CLEAR, bare<ClearStatement>);
    table.addStatement(TokenCode::CLS, bare<ClearStatement>);
    table.addStatement(TokenCode::EXIT, bare<ExitStatement>);
    table.addStatement(TokenCode::ABORT, bare<AbortStatement>);
    table.addStatement(TokenCode::EXECUTEPROGRAM, bare<ExecuteProgramStatement>);
    table.addStatement(TokenCode::AUTORUN, [](Parser &p) -> StatementPtr {
        p.advance();
        // The ON or OFF word is only checked and skipped; AutoRunStatement is built with no
        // argument either way.
        if (!p.check(TokenCode::ON) && !p.check(TokenCode::OFF))
            Parser::raise(
                formatScriptError(ScriptError::ExpectedONOrOFFFound, p.current().getShownText().c_str()));
        p.advance();
        p.expectEndOfLine();
        return std::make_unique<AutoRunStatement>();
    });
    // The script log's open, close, rename and event lines are accepted whatever follows and do
    // nothing.
    for (int code : {TokenCode::LOGOPEN, TokenCode::LOGCLOSE, TokenCode::LOGRENAME, TokenCode::LOGEVENT})
        table.addStatement(code, [](Parser &) -> StatementPtr { return nullptr; });

    // The environment queries below are plain operands with no brackets or arguments.
    table.addOperand(TokenCode::ELAPSED, operand<ElapsedTimeNode>);
    table.addOperand(TokenCode::GETVERSION, operand<GetVersionNode>);
    table.addOperand(TokenCode::ISWIN9X, operand<IsWin9xNode>);
    table.addOperand(TokenCode::ISWINNT, operand<IsWinNTNode>);
    // DUT reads the fixed variable slot VariableNode::DutIndex. It is refused in IP scripts before
    // its token is consumed.
    table.addOperand(TokenCode::DUT, [](Parser &p) -> ExpressionPtr {
        if (p.isIpScript())
            Parser::raise(ScriptError::KeywordNotAllowedInIpScript);
        p.advance();
        return std::make_unique<VariableNode>(VariableNode::DutIndex);
    });
}
