#pragma once
#include <string_view>

// The keywords of the script language with their token codes; synonyms share a code and the first
// keyword of a code is its display name.
struct Keyword {
    std::string_view text;
    int code;
};

extern const Keyword scriptKeywords[];
extern const int scriptKeywordCount;
