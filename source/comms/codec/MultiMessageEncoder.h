#pragma once
#include <cstdint>
#include <string>

// Builds the message data of a multi-message from the texts of the sign's lines: each line's
// text (a 0 byte for a line without text) followed by ETX, the whole made even with a blank
// before the last ETX when needed. A message with no text at all is 0, ETX for every line.
class MultiMessageEncoder {
public:
    static constexpr int maxLines = 16;
    static constexpr char etx = 0x03;

    // A line count above maxLines is cut to maxLines, one below 0 raised to 0.
    explicit MultiMessageEncoder(int lineCount);
    virtual ~MultiMessageEncoder();

    void clear();
    // Stores the text as the next line; ignored once the line count has been reached.
    void addPage(const std::string &text);
    std::string encode() const;

private:
    int32_t m_lineCount;
    bool m_blank = true;
    int32_t m_linesAdded = 0;
    std::string m_lines[maxLines];
};
