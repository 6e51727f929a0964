#pragma once
#include <cstdint>
#include <string>

// Expands a script text literal: the quotes go; #hh gives a byte in hexadecimal, @@ an @, @[w][b|o|d|h]X
// the variable X with an optional width and radix, @cX the variable's low byte as a character, and
// &TIME the time of day. An unfinished escape at the end is dropped.
class TextExpander {
public:
    // variables: @A..@Z (26 values).
    static std::string expand(const std::string &literal, const int32_t *variables);
};
