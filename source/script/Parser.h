#pragma once
#include "script/ExpressionNode.h"
#include "script/RuntimeException.h"
#include "script/Scanner.h"
#include "script/Statement.h"
#include "script/SyntaxException.h"

#include <string>
#include <string_view>

class Processor;

// Turns one script line into one Statement: the load-time pre-pass, the syntax check, and parse
// and execute at run time. Statement keywords are dispatched through the StatementTable; the
// routines there read their operands with the shared steps below.
class Parser {
public:
    static constexpr int TerminalMode = 12;
    static constexpr int IpScriptMode = 9;
    static constexpr int SerialScriptMode = 8;
    static constexpr int MaximumScripts = 60;

    Parser() = default;
    virtual ~Parser() = default;
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // True when the line has something to execute; throws SyntaxException.
    bool prepass(std::string_view line, Processor &processor);
    bool checkSyntax(std::string_view line, Processor &processor);
    bool parseAndExecute(std::string_view line, Processor &processor);
    SyntaxException getSyntaxException() const { return m_syntaxException; }
    RuntimeException getRuntimeException() const { return m_runtimeException; }
    void deleteStatement() { m_statement.reset(); }
    Statement *getStatement() const { return m_statement.get(); }
    // Whether the last failed parseAndExecute failed on a syntax error.
    bool lastFailureWasSyntax() const { return m_lastFailureSyntax; }

    void setMode(int mode) { m_mode = mode; }
    int getMode() const { return m_mode; }
    bool isIpScript() const { return m_ipScript; }
    void setIpScript(bool ipScript) { m_ipScript = ipScript; }

    // Shared steps of the parse routines.
    void advance();
    bool check(int kind) const { return m_token.is(kind); }
    void expect(int kind);
    void expectEndOfLine() { expect(TokenCode::EndOfLine); }
    // The current token's text when it is of that kind, then advance; otherwise the 205 error.
    std::string take(int kind);
    const Token &current() const { return m_token; }
    ExpressionPtr parseExpression();
    Processor &processor() const { return *m_processor; }
    [[noreturn]] static void raise(const std::string &text);

private:
    // Parses the line into the current statement; false with the error kept.
    bool parseLine(std::string_view line, Processor &processor);
    StatementPtr parseStatement(std::string_view line);
    ExpressionPtr parseLevel(int level);
    ExpressionPtr parseUnary();
    ExpressionPtr parsePrimary();

    Token m_token;
    Scanner m_scanner;
    StatementPtr m_statement;
    SyntaxException m_syntaxException;
    RuntimeException m_runtimeException;
    bool m_lastFailureSyntax = false;
    // Operands read on the current line; see parseUnary.
    std::size_t m_operandCount = 0;
    bool m_ipScript = false;
    int m_mode = 0;
    Processor *m_processor = nullptr;
};
