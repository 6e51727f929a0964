#pragma once
#include "script/Token.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Cuts one script line into tokens: a finite automaton over a transition table built once, and an
// ordered map from upper-case words to keyword codes. It never fails: characters no rule accepts
// come out as an illegal token for the parser to report.
class Scanner {
public:
    static constexpr int StateStart = 0;
    static constexpr int StateLastNonFinal = 22;
    static constexpr int StateIllegal = 52;
    static constexpr int StateCount = 53;
    static constexpr int CharacterCount = 127;

    Scanner();
    virtual ~Scanner() = default;

    // The scanner reads the line in place: it must stay as it is while its tokens are read.
    void setLine(std::string_view text);
    Token nextToken();

private:
    void addTransition(int from, char c, int to);
    void addTransitions(int from, char first, char last, int to);
    void addKeyword(std::string_view text, int code);

    std::map<std::string, int, std::less<>> m_keywordLookup;
    std::array<int, StateCount> m_finalToken{};
    std::array<std::array<uint8_t, CharacterCount>, StateLastNonFinal> m_transitionLookup{};
    int m_state = StateStart;
    int m_previousState = StateStart;
    std::size_t m_position = 1;
    std::string_view m_line;
};
