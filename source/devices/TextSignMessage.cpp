/*
 * Implements the text-sign rules as stateless free functions: line checks and joining,
 * recall-number arithmetic over C0..EF, special-character escapes, the fixed-message line sets of
 * the EMS and MS3 composers, and the MS3 display state and lantern bytes. Edit lines become CR LF
 * text through composeLines or joinLines, and splitLines hands such text to the multi-message
 * decoder to get the sign lines back.
 */
#include "devices/TextSignMessage.h"

#include "comms/codec/MultiMessageDecoder.h"
#include "core/base/Utilities.h"
#include "devices/StaticSign.h"

#include <algorithm>

namespace TextSignMessage {

namespace {

constexpr int recallOffset = 64; // C0 + 64 wraps to 0 in a byte
constexpr const char *recallText = "SIGN TEST\r\nMESSAGE\r\n";
constexpr uint8_t testPattern1Code = 0x90;
constexpr uint8_t testPattern2Code = 0x91;

} // namespace

std::string toUpperAscii(const std::string &text)
{
    std::string result = text;
    for (char &c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

bool hasBlankEdge(const std::string &line)
{
    return !line.empty() && (line.front() == ' ' || line.back() == ' ');
}

bool linesValid(const std::vector<std::string> &lines)
{
    return std::none_of(lines.begin(), lines.end(), hasBlankEdge);
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + lineEnd;
    return text;
}

std::vector<std::string> splitLines(const std::string &text)
{
    // The decoder is built with its maxLines limit, and each line is copied out by index up to
    // getCount.
    MultiMessageDecoder decoder(MultiMessageDecoder::maxLines);
    decoder.splitText(text);
    std::vector<std::string> lines;
    for (int i = 0; i < decoder.getCount(); ++i) {
        std::string line;
        decoder.getLine(i, line);
        lines.push_back(line);
    }
    return lines;
}

bool isLineEnabled(int line, int signLines, bool recall)
{
    if (recall)
        return false;
    return line <= 2 || line <= signLines;
}

int nextEditLine(int focusedLine, int signLines, int maxLines)
{
    const int next = focusedLine + 1;
    if (focusedLine >= 1 && next <= maxLines && signLines >= next)
        return next;
    return 1;
}

std::string composeLines(const std::vector<std::string> &editLines, int signLines)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < editLines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (line <= 2 || signLines >= line)
            lines.push_back(editLines[i]);
    }
    return joinLines(lines);
}

bool isValidRecallNumber(int number)
{
    return number >= firstRecallNumber && number <= lastRecallNumber;
}

int clampRecallNumber(int number)
{
    return std::clamp(number, firstRecallNumber, lastRecallNumber);
}

int stepRecallNumber(int number, int step)
{
    // count is 48. EF + 1 gives n = 48, which becomes C0, and C0 - 1 gives n = -1, which becomes
    // EF. A larger step past either end lands on the far bound rather than wrapping by a
    // remainder.
    const int count = lastRecallNumber - firstRecallNumber + 1;
    int n = clampRecallNumber(number) - firstRecallNumber + step;
    if (n > count - 1)
        n = 0;
    else if (n < 0)
        n = count - 1;
    return firstRecallNumber + n;
}

uint8_t recallCode(int number)
{
    return static_cast<uint8_t>((clampRecallNumber(number) + recallOffset) & 0xFF);
}

std::string recallPlaceholder(int number)
{
    return clampRecallNumber(number) == firstRecallNumber ? std::string(lineEnd) + lineEnd
                                                          : std::string(recallText);
}

std::string escapeText(uint8_t code)
{
    // Appended rather than "#" + string: GCC 12 at -O2 takes that for an overlapping copy
    // (-Wrestrict), which two separate strings cannot be.
    std::string text = "#";
    text += toHex2(code);
    return text;
}

std::string specialCharacterItemText(uint8_t code)
{
    return " 0x" + toHex2(code);
}

bool isGlyphDotLit(const uint8_t *glyph, int row, int column)
{
    // Row 2, column 3 reads byte 13. The bounds check stops a bad row or column from reading
    // outside the 35 bytes.
    if (glyph == nullptr || row < 0 || row >= glyphRows || column < 0 || column >= glyphColumns)
        return false;
    return glyph[row * glyphColumns + column] != 0;
}

FixedMessage fixedMessageFromText(const std::string &text)
{
    // Item 0, "(blank)", is never compared, so it falls to Blank along with every unlisted text.
    if (text == fixedMessageItems[1])
        return FixedMessage::SignalUnderTest;
    if (text == fixedMessageItems[2])
        return FixedMessage::TestPattern1;
    if (text == fixedMessageItems[3])
        return FixedMessage::TestPattern2;
    return FixedMessage::Blank;
}

std::string testPatternLine(FixedMessage pattern, int width)
{
    // Any value other than TestPattern2 uses pattern 1's code. A width of 0 or less gives an empty
    // line.
    const uint8_t code = pattern == FixedMessage::TestPattern2 ? testPattern2Code : testPattern1Code;
    std::string line;
    for (int i = 0; i < width; ++i)
        line += escapeText(code);
    return line;
}

std::array<std::string, 4> emsFixedMessage(FixedMessage message, int width, int pictureLines, int signLines,
                                           const std::array<std::string, 4> &current)
{
    switch (message) {
    case FixedMessage::SignalUnderTest:
        // A width of 6 or less gives two lines, 7..9 gives three, and 10..16 gives two lines moved
        // down one when the picture has over 3 lines. Anything wider gives one line, moved down
        // one when the picture has over 2.
        if (width <= 6)
            return {"SIGNAL", "TEST", "", ""};
        if (width <= 9)
            return {"SIGNAL", "UNDER", "TEST", ""};
        if (width <= 16)
            return pictureLines <= 3 ? std::array<std::string, 4>{"SIGNAL", "UNDER TEST", "", ""}
                                     : std::array<std::string, 4>{"", "SIGNAL", "UNDER TEST", ""};
        return pictureLines <= 2 ? std::array<std::string, 4>{"SIGNAL UNDER TEST", "", "", ""}
                                 : std::array<std::string, 4>{"", "SIGNAL UNDER TEST", "", ""};
    case FixedMessage::TestPattern1:
    case FixedMessage::TestPattern2: {
        std::array<std::string, 4> lines = current;
        // Only the first min(signLines, 4) lines are overwritten. A signLines of 0 or less returns
        // current unchanged.
        const int n = std::min(signLines, 4);
        for (int i = 0; i < n; ++i)
            lines[i] = testPatternLine(message, width);
        return lines;
    }
    case FixedMessage::Blank:
        break;
    }
    return {};
}

int ms3FixedMessageWidth(int charsPerLine, int signLines, bool indicatorShown)
{
    if (!indicatorShown)
        return charsPerLine;
    // Example: 18 characters on a three-line type with the indicator shown give 12. The max keeps
    // a narrow picture at 0.
    return std::max(0, charsPerLine - (signLines == 2 ? 4 : 6));
}

std::array<std::string, 3> ms3FixedMessage(FixedMessage message, int width, int signLines,
                                           const std::array<std::string, 3> &current)
{
    switch (message) {
    case FixedMessage::SignalUnderTest:
        return {"SIGNAL", "UNDER TEST", ""};
    case FixedMessage::TestPattern1:
    case FixedMessage::TestPattern2: {
        std::array<std::string, 3> lines = current;
        const int n = std::min(signLines, 3);
        for (int i = 0; i < n; ++i)
            lines[i] = testPatternLine(message, width);
        return lines;
    }
    case FixedMessage::Blank:
        break;
    }
    return {};
}

int ms3DisplayState(bool indicatorChosen, bool recall, int recallNumber,
                    const std::vector<std::string> &lines)
{
    if (!indicatorChosen)
        return displayTextOnly;
    // While recalling, only the stored number counts, and C0 means no text. Otherwise every line
    // must be empty, and an empty list counts as no text.
    const bool noText =
        recall ? clampRecallNumber(recallNumber) == firstRecallNumber
               : std::all_of(lines.begin(), lines.end(), [](const std::string &l) { return l.empty(); });
    return noText ? displayEmiOnly : displayTextAndEmi;
}

uint8_t ms3MessageLanterns(bool msgLanterns, int driveCode, bool amber, bool red)
{
    // A non-zero drive code or either indicator lantern forces 0, whatever the box says.
    if (driveCode != 0 || amber || red)
        return 0;
    return msgLanterns ? 1 : 0;
}

uint8_t ms3IntMessageLanterns(bool msgLanterns, int sac)
{
    return (sac == blankSac && msgLanterns) ? 1 : 0;
}

MessageMemoryKey MessageMemoryKey::of(const StaticSign &sign)
{
    const std::string name = sign.getName();
    // An empty name means a device known by its RS485 address.
    return name.empty() ? byAddress(sign.getAddress()) : byName(name);
}

} // namespace TextSignMessage
