#include "devices/TextSignMessageMS4.h"

#include "core/base/Utilities.h"

#include <cctype>

namespace TextSignMessageMS4 {

namespace {

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool isBlank(const std::string &line)
{
    // Every byte up to and including the space counts as blank, control characters too, and an
    // empty line is blank.
    for (char c : line)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr const char *lineEnd = "\r\n";

} // namespace

std::string pictogramToken(int textType, const std::string &name)
{
    switch (textType) {
    case ttPictogramText:
        return "P " + name;
    case ttLargePictogramText:
        return "LP " + name;
    case ttSmallPictogramText:
        return "SP " + name;
    default:
        return {};
    }
}

std::string hexCode(int code)
{
    // The cast keeps only the low byte, so 0x1A5 gives the digits of 0xA5.
    return toHex2(static_cast<uint8_t>(code));
}

std::string symbolCodeLine(int code)
{
    return "#FF#" + hexCode(code);
}

std::string normalisedName(const std::string &name)
{
    std::string result = name;
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = i == 0 ? upperAscii(result[i]) : lowerAscii(result[i]);
    return result;
}

bool pictogramNameOf(const std::string &line1, std::string &name)
{
    // "P " is tested first. On false, the name is left as it was.
    if (startsWith(line1, "P "))
        name = line1.substr(2);
    else if (startsWith(line1, "SP ") || startsWith(line1, "LP "))
        name = line1.substr(3);
    else
        return false;
    return true;
}

int pictogramIndex(const std::string &name)
{
    for (size_t i = 0; i < pictogramNames.size(); ++i)
        if (name == pictogramNames[i])
            return static_cast<int>(i);
    return -1;
}

bool isSymbolCodeLine(const std::string &line1)
{
    // Only the prefix "#FF#A" is tested, so of the lines symbolCodeLine builds, just those for
    // codes 0xA0..0xAF match.
    return startsWith(line1, "#FF#A");
}

std::array<std::string, editLineCount> signalUnderTestLines()
{
    return {"SIGNAL", "UNDER TEST", "", ""};
}

bool isTestPictureCode(int code)
{
    return code >= firstTestPicture && code <= lastTestPicture;
}

int stepTestPicture(int code, int step)
{
    const int next = code + step;
    if (next > lastTestPicture)
        return firstTestPicture;
    if (next < firstTestPicture)
        return lastTestPicture;
    return next;
}

int testPictureNumber(int code)
{
    return isTestPictureCode(code) ? code - testPictureBase : 0;
}

std::string testPictureText(int code)
{
    if (!isTestPictureCode(code))
        return {};
    // Appended rather than "#" + string: GCC 12 at -O2 takes that for an overlapping copy
    // (-Wrestrict), which two separate strings cannot be.
    std::string text = "#";
    text += hexCode(code);
    text += lineEnd;
    return text;
}

int lineCount(const std::array<std::string, editLineCount> &lines)
{
    // Scans back from the last line and returns the 1-based position of the last non-blank line,
    // or 0 when all are blank.
    for (int i = editLineCount; i > 0; --i)
        if (!isBlank(lines[i - 1]))
            return i;
    return 0;
}

std::string composeLines(const std::array<std::string, editLineCount> &lines)
{
    const int count = lineCount(lines);
    std::string text;
    for (int i = 0; i < count; ++i)
        if (!isBlank(lines[i]))
            text += lines[i] + lineEnd;
    return text;
}

std::string composeText(const std::array<std::string, editLineCount> &lines, bool testBitmap,
                        int testPictureCode)
{
    return testBitmap ? testPictureText(testPictureCode) : composeLines(lines);
}

Parts partsOfCaption(const std::string &caption, bool testBitmap)
{
    // For the both caption, a test bitmap leaves only the first flag set. An unknown caption gives
    // a default Parts.
    if (caption == captionBoth)
        return {true, !testBitmap};
    if (caption == captionText)
        return {true, false};
    if (caption == captionEmi)
        return {false, true};
    return {};
}

int displayState(bool aspectOff, int lineCount, bool textOffered, bool emiOffered)
{
    // The values match TextSignMessage's DisplayState: 2 is text only, 3 indicator only, 1 both.
    // The emi check runs last, so offering neither part gives 2.
    if (aspectOff)
        return 2;
    if (lineCount == 0)
        return 3;
    int state = 1;
    if (!textOffered)
        state = 3;
    if (!emiOffered)
        state = 2;
    return state;
}

Lanterns nextLanterns(Lanterns now, bool redAvailable)
{
    // Red on turns everything off. Amber on goes to {false, redAvailable}, so without red the
    // cycle returns to off. Otherwise the result is {true, false}.
    if (now.red)
        return {};
    if (now.amber)
        return {false, redAvailable};
    return {true, false};
}

std::string driveCodeText(int driveCode)
{
    return hexCode(driveCode) + "H";
}

int driveCodeValue(const std::string &text)
{
    return hexToInt(text);
}

bool parseSac(const std::string &text, int &sac)
{
    // At most three digits are accepted, so "0255" fails. On any failure sac is left unchanged.
    if (text.empty() || text.size() > 3)
        return false;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    if (value > 255)
        return false;
    sac = value;
    return true;
}

} // namespace TextSignMessageMS4
