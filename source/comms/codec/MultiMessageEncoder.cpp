/*
 * Collects up to the line count of texts through addPage and turns them into multi-message data in
 * encode. clear empties the stored lines and resets the count, so the encoder can be filled again
 * for the next message.
 */
#include "comms/codec/MultiMessageEncoder.h"

#include <algorithm>

namespace {
constexpr char emptyLine = 0x00;
constexpr char padBlank = 0x20;
} // namespace

MultiMessageEncoder::MultiMessageEncoder(int lineCount) : m_lineCount(std::clamp(lineCount, 0, maxLines)) {}

MultiMessageEncoder::~MultiMessageEncoder() = default;

void MultiMessageEncoder::clear()
{
    for (int i = 0; i < m_lineCount; ++i)
        m_lines[i].clear();
    m_linesAdded = 0;
    m_blank = true;
}

void MultiMessageEncoder::addPage(const std::string &text)
{
    if (m_linesAdded >= m_lineCount)
        return;
    m_lines[m_linesAdded++] = text;
    if (!text.empty())
        m_blank = false;
}

std::string MultiMessageEncoder::encode() const
{
    std::string data;
    // Every line is two bytes here, so the length is already even and no blank is added.
    if (m_blank) {
        for (int i = 0; i < m_lineCount; ++i) {
            data += emptyLine;
            data += etx;
        }
        return data;
    }
    for (int i = 0; i < m_lineCount; ++i) {
        // Lines never added count as lines without text.
        const std::string &line = m_lines[i];
        if (line.empty())
            data += emptyLine;
        else
            data += line;
        // For lines "AB" and "C" the data is A, B, ETX, C, which is four bytes, so a blank goes
        // before the final ETX and the result is six bytes.
        if (i < m_lineCount - 1) {
            data += etx;
        } else {
            // An even length lets the serial form carry the data two bytes to a frame.
            if (data.size() % 2 == 0)
                data += padBlank;
            data += etx;
        }
    }
    return data;
}
