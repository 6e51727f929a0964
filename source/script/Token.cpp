/*
 * Implements Token's text and value accessors. Display names of token codes come from a table
 * built once on first use. A number token is converted using a radix taken from an optional suffix
 * letter, and a variable token's index is taken from its letter.
 */
#include "script/Token.h"

#include "script/Keywords.h"
#include "script/ScriptViewRules.h"

#include <array>

namespace {

// Display names of the codes that are not keywords; keywords take the first keyword of their code.
std::array<std::string, TokenCode::Count> buildTypeNames()
{
    // The fixed and upper arrays must list names in exactly TokenCode order, since they are
    // assigned by index.
    std::array<std::string, TokenCode::Count> names;
    const char *fixed[] = {
        "illegal token", ":=", "&", "|", "^", ")", "]", ",", "~", "/", "=", ">", ">=", "<mnemonic>"};
    // fixed holds codes 0 through Mnemonic (13), 14 names in all.
    for (int i = 0; i <= TokenCode::Mnemonic; ++i)
        names[i] = fixed[i];
    const char *upper[] = {"<label>", "<",  "<=", "&&",       "!",          "||",         "-",
                           "%",       "*",  "!=", "<number>", "(",          "[",          "+",
                           "?",       "<<", ">>", "<string>", "<variable>", "end of line"};
    // upper holds codes Label (166) through EndOfLine (185), 20 names in all.
    for (int i = TokenCode::Label; i < TokenCode::Count; ++i)
        names[i] = upper[i - TokenCode::Label];
    // The keywords are walked backwards, so where several keywords share a code, the earliest in
    // scriptKeywords is written last and keeps the name.
    for (int i = scriptKeywordCount - 1; i >= 0; --i)
        names[scriptKeywords[i].code] = std::string(scriptKeywords[i].text);
    return names;
}

int digitValue(char c)
{
    // Letters give 10..35 in either case and anything else gives 0; a digit is not checked against
    // the radix.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 0;
}

} // namespace

std::string Token::getText() const
{
    // End of line has no characters of its own, so its display name stands in for its text.
    return m_kind == TokenCode::EndOfLine ? getTypeName(TokenCode::EndOfLine) : m_text;
}

std::string Token::getShownText() const
{
    return m_kind == TokenCode::EndOfLine ? getTypeName(TokenCode::EndOfLine) : scriptview::shownText(m_text);
}

std::string Token::getTypeName(int kind)
{
    // Built once, on the first call.
    static const std::array<std::string, TokenCode::Count> names = buildTypeNames();
    return kind >= 0 && kind < TokenCode::Count ? names[kind] : names[TokenCode::Illegal];
}

int32_t Token::getValue() const
{
    if (m_kind != TokenCode::Number || m_text.empty())
        return 0;
    uint32_t radix = 10;
    std::size_t digits = m_text.size();
    // A trailing b, o, d or h sets the radix and is left out of the digits; any other last
    // character leaves the whole text decimal. For example, "1Fh" gives 1*16+15 = 31, and "101b"
    // gives 5.
    switch (m_text.back()) {
    case 'b':
        radix = 2;
        --digits;
        break;
    case 'o':
        radix = 8;
        --digits;
        break;
    case 'd':
        radix = 10;
        --digits;
        break;
    case 'h':
        radix = 16;
        --digits;
        break;
    default:
        break;
    }
    uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i)
        value = value * radix + static_cast<uint32_t>(digitValue(m_text[i]));
    return static_cast<int32_t>(value);
}

int Token::getVariableIndex() const
{
    // The text is '@' followed by the letter; a non-variable token or text shorter than two
    // characters gives 0.
    if (m_kind != TokenCode::Variable || m_text.size() < 2)
        return 0;
    return m_text[1] - 'A';
}
