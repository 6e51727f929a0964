#include "comms/codec/MultiMessageDecoder.h"

#include "core/base/Utilities.h"
#include "core/settings/Validation.h"

namespace {

constexpr char poundSign = static_cast<char>(0xA3);
// The BS4730 character set of the signs shows this code as the pound sign.
constexpr char signPound = '#';
constexpr char escapeCharacter = '#';
constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr char etx = 0x03;
constexpr char blank = 0x20;
constexpr char recallStart = static_cast<char>(0xF0);
constexpr unsigned char firstStoredMessage = 0xC1;
constexpr unsigned char lastStoredMessage = 0xEF;
constexpr char recallFiller = 0x00;
constexpr const char *recallFirstLine = "SIGN TEST";
constexpr const char *recallSecondLine = "MESSAGE";

} // namespace

MultiMessageDecoder::MultiMessageDecoder(int lineCount) : m_lineCount(lineCount) {}

MultiMessageDecoder::~MultiMessageDecoder() = default;

bool MultiMessageDecoder::storeLine(const std::string &line)
{
    if (m_count < 0 || m_count >= maxLines)
        return false;
    m_lines[m_count++] = line;
    return true;
}

void MultiMessageDecoder::readOperatorCharacter(const std::string &text, size_t &i, std::string &line)
{
    const char c = text[i++];
    if (c == poundSign) {
        line += signPound;
    } else if (c == escapeCharacter) {
        // '#' and two hexadecimal digits stand for one byte of that value; a '#' without them is
        // dropped and what follows is read normally. The hexadecimal reader trims control
        // characters, so a line end is ruled out here: an escape must never swallow it.
        if (i + 1 < text.size()) {
            const std::string digits = text.substr(i, 2);
            const bool lineEnd = digits.find_first_of("\r\n") != std::string::npos;
            if (!lineEnd && isHexInRange(digits, 0, 255)) {
                line += static_cast<char>(hexToInt(digits));
                i += 2;
            }
        }
    } else if (c != carriageReturn) {
        line += c;
    }
}

void MultiMessageDecoder::splitText(const std::string &text)
{
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == lineFeed) {
            ++i;
            storeLine(line);
            line.clear();
        } else {
            readOperatorCharacter(text, i, line);
        }
    }
    // A line that no LF ends is dropped.
}

void MultiMessageDecoder::setLine(const std::string &text, int index)
{
    if (index < 0 || index >= maxLines)
        return;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == lineFeed) {
            ++i;
            m_lines[index] = line;
            m_count = index + 1;
        } else {
            readOperatorCharacter(text, i, line);
        }
    }
}

void MultiMessageDecoder::decodeMessage(const std::string &data)
{
    std::string line;
    size_t i = 0;
    while (i < data.size()) {
        const char c = data[i++];
        if (c == etx) {
            storeLine(line);
            line.clear();
        } else if (c == blank) {
            // The blank that pads the data to an even length stands right before the last ETX.
            if (i >= data.size() || data[i] != etx)
                line += c;
        } else if (c == recallStart) {
            const bool recall = i + 1 < data.size() &&
                                static_cast<unsigned char>(data[i]) >= firstStoredMessage &&
                                static_cast<unsigned char>(data[i]) <= lastStoredMessage;
            if (!recall)
                continue;
            storeLine(recallFirstLine);
            storeLine(recallSecondLine);
            line.clear();
            // The rest of the recall (message number, filler and its ETX) makes no line of its own.
            ++i;
            if (i < data.size() && data[i] == recallFiller)
                ++i;
            if (i < data.size() && data[i] == etx)
                ++i;
        } else {
            line += c;
        }
    }
    // Bytes after the last ETX are dropped.
}

bool MultiMessageDecoder::getLine(int index, std::string &text) const
{
    if (index < 0 || index >= m_count)
        return false;
    text = m_lines[index];
    return true;
}
