// The operator dialog statements and operands.
#include "script/DialogNode.h"
#include "script/DialogStatement.h"
#include "script/Parser.h"
#include "script/Processor.h"
#include "script/StatementTable.h"

namespace {

// Radix codes handed to the processor's input call; they are codes, not number bases.
constexpr int decimalRadix = 0;
constexpr int hexadecimalRadix = 1;
constexpr int octalRadix = 2;

// "text, expression[, expression]" or "caption, status, expression".
StatementPtr parseDialog(Parser &parser, DialogStatement::Kind kind)
{
    // Skips the keyword.
    parser.advance();
    std::string text = parser.take(TokenCode::String);
    parser.expect(TokenCode::Comma);
    std::string status;
    // Only PROGRESS has a second string, the status, between the caption and the expression.
    if (kind == DialogStatement::Kind::Progress) {
        status = parser.take(TokenCode::String);
        parser.expect(TokenCode::Comma);
    }
    ExpressionPtr first = parser.parseExpression();
    ExpressionPtr second;
    // Only QUESTION reads a second expression; for the other kinds it stays null, and execute
    // evaluates it only for QUESTION.
    if (kind == DialogStatement::Kind::Question) {
        parser.expect(TokenCode::Comma);
        second = parser.parseExpression();
    }
    parser.expectEndOfLine();
    return std::make_unique<DialogStatement>(kind, std::move(text), std::move(status), std::move(first),
                                             std::move(second));
}

// KEYWORD(text..., expression...): the strings first, then the expressions, comma-separated.
ExpressionPtr parseDialogOperand(Parser &parser, DialogNode::Kind kind, int radix, std::size_t textCount,
                                 std::size_t valueCount)
{
    parser.advance();
    parser.expect(TokenCode::OpenBracket);
    std::array<std::string, 3> texts;
    std::array<ExpressionPtr, 4> values;
    // Strings come first, then expressions, with a comma before each item but the first. For
    // CONFIRM (one text, two values): i=0 takes the prompt, i=1 a comma and values[0], i=2 a comma
    // and values[1].
    for (std::size_t i = 0; i < textCount + valueCount; ++i) {
        if (i > 0)
            parser.expect(TokenCode::Comma);
        if (i < textCount)
            texts[i] = parser.take(TokenCode::String);
        else
            values[i - textCount] = parser.parseExpression();
    }
    parser.expect(TokenCode::CloseBracket);
    return std::make_unique<DialogNode>(kind, radix, std::move(texts), std::move(values));
}

} // namespace

void DialogStatement::execute(Processor &processor)
{
    // The first expression is evaluated before the kind is chosen, so for QUESTION it runs before
    // the second.
    const int32_t first = m_first->evaluate(processor);
    switch (m_kind) {
    case Kind::Prompt:
        processor.prompt(m_text, first);
        break;
    case Kind::Notice:
        processor.notice(m_text, first);
        break;
    case Kind::Question:
        processor.question(m_text, first, m_second->evaluate(processor));
        break;
    case Kind::Progress:
        processor.progress(m_text, m_status, first);
        break;
    }
}

// Only PROMPT and NOTICE have a description; QUESTION and PROGRESS give the empty text.
std::string DialogStatement::describe(Processor &)
{
    switch (m_kind) {
    case Kind::Prompt:
        return "PromptStatement " + m_text;
    case Kind::Notice:
        return "NoticeStatement " + m_text;
    default:
        return {};
    }
}

int32_t DialogNode::evaluate(Processor &processor)
{
    // Slots start at zero and the loop stops at the first null expression, so unused slots pass 0;
    // ANSWER has none and evaluates nothing. All expressions run, in order, before the processor
    // is asked.
    std::array<int32_t, 4> values{};
    for (std::size_t i = 0; i < values.size() && m_values[i]; ++i)
        values[i] = m_values[i]->evaluate(processor);
    switch (m_kind) {
    case Kind::Answer:
        return processor.getAnswer();
    case Kind::Confirm:
        return processor.confirm(m_texts[0], values[0], values[1]);
    case Kind::Input:
        return processor.input(m_radix, m_texts[0], values[0], values[1], values[2], values[3]);
    case Kind::InputField:
        return processor.inputField(m_texts[0], m_texts[1], m_texts[2], values[0]);
    }
    // Reached only for a value outside the enum.
    return 0;
}

void addDialogStatements(StatementTable &table)
{
    using Kind = DialogStatement::Kind;
    table.addStatement(TokenCode::PROMPT, [](Parser &p) { return parseDialog(p, Kind::Prompt); });
    table.addStatement(TokenCode::NOTICE, [](Parser &p) { return parseDialog(p, Kind::Notice); });
    table.addStatement(TokenCode::QUESTION, [](Parser &p) { return parseDialog(p, Kind::Question); });
    table.addStatement(TokenCode::PROGRESS, [](Parser &p) { return parseDialog(p, Kind::Progress); });
    table.addOperand(TokenCode::ANSWER, [](Parser &p) -> ExpressionPtr {
        p.advance();
        // ANSWER takes no brackets or arguments.
        return std::make_unique<DialogNode>(DialogNode::Kind::Answer, 0, std::array<std::string, 3>{},
                                            std::array<ExpressionPtr, 4>{});
    });
    // CONFIRM: prompt, then default and timeout.
    table.addOperand(TokenCode::CONFIRM,
                     [](Parser &p) { return parseDialogOperand(p, DialogNode::Kind::Confirm, 0, 1, 2); });
    table.addOperand(TokenCode::INPUTDEC, [](Parser &p) {
        return parseDialogOperand(p, DialogNode::Kind::Input, decimalRadix, 1, 4);
    });
    table.addOperand(TokenCode::INPUTHEX, [](Parser &p) {
        return parseDialogOperand(p, DialogNode::Kind::Input, hexadecimalRadix, 1, 4);
    });
    table.addOperand(TokenCode::INPUTOCT, [](Parser &p) {
        return parseDialogOperand(p, DialogNode::Kind::Input, octalRadix, 1, 4);
    });
    // INPUTFIELD: field name, initial text and prompt, then the timeout.
    table.addOperand(TokenCode::INPUTFIELD,
                     [](Parser &p) { return parseDialogOperand(p, DialogNode::Kind::InputField, 0, 3, 1); });
}
