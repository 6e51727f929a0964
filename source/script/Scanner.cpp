/*
 * Tokenises one script line with a table-driven automaton. The constructor fills a transition row
 * for each non-final state 0 to 21 and a token code for the final states, then registers the
 * keywords. nextToken starts at m_position in state 0, where blanks and tabs loop back and move
 * the token's start. It stops on entering a final state 23 to 51, or when no transition exists; in
 * that case the character stays unread and the state before it decides the token. Words ending in
 * HexLetters or Word are looked up as keywords and otherwise come back as mnemonics.
 */
#include "script/Scanner.h"

#include "script/Keywords.h"

#include <cassert>

namespace {

// The non-final states that the transitions below name.
enum : int {
    Binary = 1,
    Octal = 2,
    Decimal = 3,
    HexLetters = 4,
    Word = 5,
    HexNeedsSuffix = 6,
    LowerName = 7,
    AfterAt = 8,
    AfterColon = 9,
    AfterLess = 10,
    AfterGreater = 11,
    AfterBang = 12,
    AfterBar = 13,
    AfterAmpersand = 14,
    InString = 15,
    StringHash = 16,
    StringHashDigit = 17,
    StringAt = 18,
    StringAtDigits = 19,
    StringAtChar = 20,
    StringAtBase = 21,
};

// Final states: the state a one- or two-character token ends in and the code it gets.
struct FinalRule {
    int state;
    int code;
};
// Only states 23 to 51 end a token the moment they are entered; the named states listed first
// become tokens only when the next character has no transition from them. Any state with no rule
// here keeps the 0 that m_finalToken was zero-filled with, and HexLetters and Word are resolved by
// the keyword lookup instead.
constexpr FinalRule finalRules[] = {
    {Binary, TokenCode::Number},   {Octal, TokenCode::Number},   {Decimal, TokenCode::Number},
    {LowerName, TokenCode::Label}, {AfterLess, TokenCode::Less}, {AfterGreater, TokenCode::Greater},
    {AfterBang, TokenCode::Not},   {AfterBar, TokenCode::BitOr}, {AfterAmpersand, TokenCode::BitAnd},
    {23, TokenCode::Number},       {24, TokenCode::Number},      {25, TokenCode::Number},
    {26, TokenCode::Number},       {27, TokenCode::Variable},    {28, TokenCode::Assign},
    {29, TokenCode::LogicalOr},    {30, TokenCode::LogicalAnd},  {31, TokenCode::String},
    {32, TokenCode::Comma},        {33, TokenCode::Question},    {34, TokenCode::Tilde},
    {35, TokenCode::Plus},         {36, TokenCode::Minus},       {37, TokenCode::Equal},
    {38, TokenCode::NotEqual},     {39, TokenCode::Multiply},    {40, TokenCode::Divide},
    {41, TokenCode::Modulo},       {42, TokenCode::BitXor},      {43, TokenCode::OpenBracket},
    {44, TokenCode::CloseBracket}, {45, TokenCode::OpenSquare},  {46, TokenCode::CloseSquare},
    {47, TokenCode::LessEqual},    {48, TokenCode::ShiftLeft},   {49, TokenCode::GreaterEqual},
    {50, TokenCode::ShiftRight},   {51, TokenCode::REM},
};

// Single characters that complete a token from the start state.
struct SingleRule {
    char c;
    int state;
};
// ' ' and '\t' lead back to state 0, which nextToken treats as passing a blank; the start state's
// other exits are set by ranges in the constructor.
constexpr SingleRule singleRules[] = {
    {',', 32},           {'?', 33},
    {'~', 34},           {'+', 35},
    {'-', 36},           {'=', 37},
    {'*', 39},           {'/', 40},
    {'%', 41},           {'^', 42},
    {'(', 43},           {')', 44},
    {'[', 45},           {']', 46},
    {';', 51},           {'@', AfterAt},
    {':', AfterColon},   {'<', AfterLess},
    {'>', AfterGreater}, {'!', AfterBang},
    {'|', AfterBar},     {'&', AfterAmpersand},
    {'"', InString},     {' ', 0},
    {'\t', 0},
};

} // namespace

Scanner::Scanner()
{
    // Every cell starts as StateIllegal, 52, which fits a uint8_t cell; addTransition asserts a
    // cell is still illegal, so two rules for one cell trip the assert.
    for (auto &row : m_transitionLookup)
        row.fill(StateIllegal);
    for (const auto &rule : finalRules)
        m_finalToken[rule.state] = rule.code;

    for (const auto &rule : singleRules)
        addTransition(StateStart, rule.c, rule.state);
    // The first character fixes the class: a digit 0–1, 2–7 or 8–9 starts the narrowest base that
    // holds it, A–F may start a hex number or a word, G–Z only a word, and a lower-case letter or
    // '_' a label.
    addTransitions(StateStart, '0', '1', Binary);
    addTransitions(StateStart, '2', '7', Octal);
    addTransitions(StateStart, '8', '9', Decimal);
    addTransitions(StateStart, 'A', 'F', HexLetters);
    addTransitions(StateStart, 'G', 'Z', Word);
    addTransitions(StateStart, 'a', 'z', LowerName);
    addTransition(StateStart, '_', LowerName);

    // Digits only widen the base and a suffix closes the number: 1010b reaches 23, 17o reaches 24,
    // 19d reaches 25 and 19h reaches 26. 'b' is accepted only while every digit is 0 or 1.
    addTransitions(Binary, '0', '1', Binary);
    addTransitions(Binary, '2', '7', Octal);
    addTransitions(Binary, '8', '9', Decimal);
    addTransition(Binary, 'b', 23);
    addTransitions(Octal, '0', '7', Octal);
    addTransitions(Octal, '8', '9', Decimal);
    addTransitions(Decimal, '0', '9', Decimal);
    for (int from : {Binary, Octal}) {
        addTransitions(from, 'A', 'F', HexNeedsSuffix);
        addTransition(from, 'o', 24);
    }
    addTransitions(Decimal, 'A', 'F', HexNeedsSuffix);
    for (int from : {Binary, Octal, Decimal}) {
        addTransition(from, 'd', 25);
        addTransition(from, 'h', 26);
    }

    // An A–F word that meets a digit, such as AB12, becomes a hex number needing 'h': AB12h is a
    // number, while AB12 ends in HexNeedsSuffix and is not looked up as a keyword. A G–Z letter
    // makes it a word for good.
    addTransitions(HexLetters, '0', '9', HexNeedsSuffix);
    addTransitions(HexLetters, 'A', 'F', HexLetters);
    addTransitions(HexLetters, 'G', 'Z', Word);
    addTransition(HexLetters, 'h', 26);
    addTransitions(Word, 'A', 'Z', Word);
    addTransitions(Word, '0', '9', Word);
    addTransitions(HexNeedsSuffix, '0', '9', HexNeedsSuffix);
    addTransitions(HexNeedsSuffix, 'A', 'F', HexNeedsSuffix);
    addTransition(HexNeedsSuffix, 'h', 26);
    addTransitions(LowerName, '0', '9', LowerName);
    addTransitions(LowerName, 'a', 'z', LowerName);
    addTransition(LowerName, '_', LowerName);

    // '@' must be followed by one upper-case letter, so a variable token is two characters; the
    // two-character operators below follow the same pattern from their first character.
    addTransitions(AfterAt, 'A', 'Z', 27);
    addTransition(AfterColon, '=', 28);
    addTransition(AfterLess, '=', 47);
    addTransition(AfterLess, '<', 48);
    addTransition(AfterGreater, '=', 49);
    addTransition(AfterGreater, '>', 50);
    addTransition(AfterBang, '=', 38);
    addTransition(AfterBar, '|', 29);
    addTransition(AfterAmpersand, '&', 30);

    addTransition(InString, '"', 31);
    addTransition(InString, '#', StringHash);
    addTransition(InString, '@', StringAt);
    // Every other character stands for itself: the one rule allowed to fill a whole row.
    for (auto &cell : m_transitionLookup[InString])
        if (cell == StateIllegal)
            cell = InString;
    // After '#', exactly two hex digits come before the string resumes. After '@', the forms
    // accepted are '@@', a letter, digits then a letter, 'c' then a letter, or one of b, d, h, o
    // (after '@' or its digits) then a letter.
    for (int from : {StringHash, StringHashDigit}) {
        const int to = from == StringHash ? StringHashDigit : InString;
        addTransitions(from, '0', '9', to);
        addTransitions(from, 'A', 'F', to);
    }
    addTransition(StringAt, '@', InString);
    addTransitions(StringAt, 'A', 'Z', InString);
    addTransitions(StringAt, '0', '9', StringAtDigits);
    addTransition(StringAt, 'c', StringAtChar);
    addTransitions(StringAtDigits, '0', '9', StringAtDigits);
    addTransitions(StringAtDigits, 'A', 'Z', InString);
    for (int from : {StringAt, StringAtDigits})
        for (char c : {'b', 'd', 'h', 'o'})
            addTransition(from, c, StringAtBase);
    addTransitions(StringAtChar, 'A', 'Z', InString);
    addTransitions(StringAtBase, 'A', 'Z', InString);

    for (int i = 0; i < scriptKeywordCount; ++i)
        addKeyword(scriptKeywords[i].text, scriptKeywords[i].code);
}

void Scanner::addTransition(int from, char c, int to)
{
    assert(from < StateLastNonFinal && "a transition only leaves a non-final state");
    auto &cell = m_transitionLookup[from][static_cast<unsigned char>(c)];
    assert(cell == StateIllegal && "a transition is set only once");
    cell = static_cast<uint8_t>(to);
}

void Scanner::addTransitions(int from, char first, char last, int to)
{
    for (char c = first; c <= last; ++c)
        addTransition(from, c, to);
}

void Scanner::addKeyword(std::string_view text, int code)
{
    // The map's std::less<> comparator lets nextToken find a string_view without building a
    // string; the insert result is read only by the assert.
    [[maybe_unused]] const bool inserted = m_keywordLookup.emplace(std::string(text), code).second;
    assert(inserted && "a keyword is registered only once");
}

void Scanner::setLine(std::string_view text)
{
    m_line = text;
    m_position = 1;
}

Token Scanner::nextToken()
{
    // The token's characters are those consumed once the blanks before it are passed: the state
    // never comes back to the start within a token. They are copied once, into the token, at the
    // end. The walk keeps its state in locals: it takes a step a character, megabytes of them for
    // the token of an over-long line.
    int state = StateStart;
    int previous = StateStart;
    std::size_t position = m_position;
    std::size_t first = position;
    const std::size_t size = m_line.size();
    while (position <= size) {
        const unsigned char c = static_cast<unsigned char>(m_line[position - 1]);
        previous = state;
        // Bytes 127 and above have no column and count as illegal, inside a string too.
        state = c < CharacterCount ? m_transitionLookup[state][c] : StateIllegal;
        if (state == StateIllegal) {
            // An illegal first character is consumed and becomes a one-character token in
            // StateIllegal. Otherwise the offending character is left for the next call and the
            // token ends in the state before it: for "<5" the '<' gives Less and the '5' is read
            // next time.
            if (previous == StateStart)
                ++position;
            else
                state = previous;
            break;
        }
        // A blank loops back to the start, so the token's first character moves to the position
        // after it.
        if (state == StateStart)
            first = position + 1;
        ++position;
        // A final state ends the token without reading further, so ">=" ends right after its '='.
        if (state > StateLastNonFinal)
            break;
    }
    m_previousState = previous;
    m_state = state;
    m_position = position;
    const std::string_view text = m_line.substr(first - 1, m_position - first);
    if (text.empty())
        return Token(TokenCode::EndOfLine, "");
    // Only upper-case words are looked up; one that is no keyword comes back as a Mnemonic.
    if (m_state == HexLetters || m_state == Word) {
        const auto found = m_keywordLookup.find(text);
        return Token(found != m_keywordLookup.end() ? found->second : TokenCode::Mnemonic, std::string(text));
    }
    return Token(m_finalToken[m_state], std::string(text));
}
