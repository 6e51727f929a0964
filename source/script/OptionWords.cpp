#include "script/OptionWords.h"

#include "script/Parser.h"
#include "script/ScriptError.h"

// After the operands: the one option word the statement takes (DIM or BRIGHT, LANTERNS), and over
// IP MDFIVE after it or alone. Returns whether the first word was given. Without a text of its own
// for the error, a wrong word is reported as the first word expected.
bool parseOptionWord(Parser &parser, int first, int second, const char *expectedFormat)
{
    if (!parser.check(TokenCode::Comma)) {
        parser.expectEndOfLine();
        return false;
    }
    parser.advance();
    const bool ip = parser.isIpScript();
    bool given = false;
    if (first && (parser.check(first) || (second && parser.check(second)))) {
        given = parser.check(first);
        parser.advance();
        if (ip && parser.check(TokenCode::Comma)) {
            parser.advance();
            parser.expect(TokenCode::MDFIVE);
        }
    } else if (ip && parser.check(TokenCode::MDFIVE)) {
        parser.advance();
    } else if (expectedFormat) {
        Parser::raise(formatScriptError(expectedFormat, parser.current().getShownText().c_str()));
    } else {
        parser.expect(first ? first : TokenCode::MDFIVE);
    }
    parser.expectEndOfLine();
    return given;
}
