/*
 * Expands a quoted script literal with a character-by-character state machine. Plain characters
 * are copied through, and '#', '@' and '&' move the scan into escape states. Each escape ends by
 * appending a byte, a formatted variable, or the time text, then returns to Plain. Variables are
 * read from the caller's 26-value array.
 */
#include "script/TextExpander.h"

#include "core/base/Utilities.h"
#include "core/threads/DateTimestamp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// States of the scan: how far into an escape sequence the previous characters have gone.
enum class Scan {
    Plain,
    Ampersand,
    FirstHexDigit,
    SecondHexDigit,
    At,
    Width,
    Base2,
    Base8,
    Base10,
    Base16,
    Character
};

// timeWordLength must equal the length of timeWord, since the match compares exactly that many
// characters.
constexpr const char *timeWord = "TIME";
constexpr std::size_t timeWordLength = 4;
// A width never needs more than a line holds; larger ones are cut, not overflowed.
constexpr int maximumWidth = 255;

// Accepts digits and letters A-F in either case and returns 0..15; any other character gives -1.
int hexValue(char c)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    const std::size_t at = digits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Base2 goes to toBinary; the other bases go through snprintf with the width as the precision.
std::string format(int32_t value, Scan base, int width)
{
    if (base == Scan::Base2)
        return toBinary(static_cast<uint32_t>(value), width);
    // A width is a precision (at least that many digits); without one the precision is 1, which
    // writes the value as it is and 0 as "0" (a precision of 0 would write nothing for it).
    char text[maximumWidth + 16];
    // For example, width 0 and value 0 print "0"; width 4 with value 255 in Base16 prints "00FF".
    const int precision = std::max(width, 1);
    const char *pattern = base == Scan::Base8 ? "%0.*o" : base == Scan::Base16 ? "%0.*X" : "%0.*d";
    // Octal and hexadecimal are printed from the unsigned value, so -1 appears as FFFFFFFF;
    // decimal keeps its sign.
    if (base == Scan::Base8 || base == Scan::Base16)
        std::snprintf(text, sizeof text, pattern, precision, static_cast<unsigned>(value));
    else
        std::snprintf(text, sizeof text, pattern, precision, value);
    return text;
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::string TextExpander::expand(const std::string &literal, const int32_t *variables)
{
    std::string result;
    // A literal shorter than two characters has no body, so it expands to empty text.
    if (literal.size() < 2)
        return result;
    // The first and last characters are dropped as the quotes without being checked.
    const std::string body = literal.substr(1, literal.size() - 2);
    Scan state = Scan::Plain;
    int accumulator = 0;
    int width = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        switch (state) {
        case Scan::Plain:
            if (c == '#') {
                state = Scan::FirstHexDigit;
            } else if (c == '@') {
                // The width is reset at each '@' so that a width from an earlier escape does not
                // carry over.
                width = 0;
                state = Scan::At;
            } else if (c == '&') {
                state = Scan::Ampersand;
            } else {
                result += c;
            }
            break;
        case Scan::Ampersand:
            // compare fails when fewer than four characters remain, so "&TI" at the end is copied
            // as "&T" followed by "I".
            if (body.compare(i, timeWordLength, timeWord) == 0) {
                result += DateTimestamp().getTimeText();
                // This skips the remaining three letters of TIME; the loop's ++i passes the
                // fourth.
                i += timeWordLength - 1;
            } else {
                result += '&';
                result += c;
            }
            state = Scan::Plain;
            break;
        case Scan::FirstHexDigit:
            // For example, "#41" gives 4 here, shifted to 0x40, and then 1 is ORed in to make byte
            // 0x41.
            if (hexValue(c) >= 0)
                accumulator = hexValue(c);
            accumulator <<= 4;
            state = Scan::SecondHexDigit;
            break;
        case Scan::SecondHexDigit:
            if (hexValue(c) >= 0)
                accumulator |= hexValue(c);
            // Only the low 8 bits are appended as the byte.
            result += static_cast<char>(accumulator & 0xFF);
            state = Scan::Plain;
            break;
        case Scan::At:
        case Scan::Width:
            // "@@" is an escaped '@' only directly after the first '@'; once a width has started,
            // a further '@' is ignored.
            if (c == '@' && state == Scan::At) {
                result += '@';
                state = Scan::Plain;
            } else if (c >= '0' && c <= '9') {
                // Each digit extends the width; the width is capped at 255, so "@999A" pads to 255
                // digits.
                width = std::min(width * 10 + (c - '0'), maximumWidth);
                state = Scan::Width;
            } else if (isUpper(c)) {
                result += format(variables[c - 'A'], Scan::Base10, width);
                state = Scan::Plain;
            } else if (c == 'b') {
                state = Scan::Base2;
            } else if (c == 'o') {
                state = Scan::Base8;
            } else if (c == 'h') {
                state = Scan::Base16;
            } else if (c == 'd' && state == Scan::At) {
                state = Scan::Base10;
            } else if (c == 'c' && state == Scan::At) {
                state = Scan::Character;
            }
            break;
        // Characters other than A-Z are skipped until a variable letter arrives.
        case Scan::Character:
            if (isUpper(c)) {
                result += static_cast<char>(variables[c - 'A'] & 0xFF);
                state = Scan::Plain;
            }
            break;
        // Base states skip any non-letter and write the first A-Z variable in that radix with the
        // width collected so far.
        default: // the bases
            if (isUpper(c)) {
                result += format(variables[c - 'A'], state, width);
                state = Scan::Plain;
            }
            break;
        }
    }
    return result;
}
