#pragma once
#include <string>

// Makes lists of sign lines: from the text an operator typed (with '#' followed by two
// hexadecimal digits as an escape for any byte value), and from received multi-message data.
// Holds at most maxLines lines; further line ends are ignored.
class MultiMessageDecoder {
public:
    static constexpr int maxLines = 16;

    explicit MultiMessageDecoder(int lineCount);
    virtual ~MultiMessageDecoder();

    // Appends the lines of operator text (each ended by LF) after the lines already stored.
    void splitText(const std::string &text);
    // Stores the operator text up to its first LF as the given line; the count becomes index + 1.
    void setLine(const std::string &text, int index);
    // Appends the lines of message data (each ended by ETX) after the lines already stored.
    void decodeMessage(const std::string &data);

    int getCount() const { return m_count; }
    int getLineCount() const { return m_lineCount; }
    bool getLine(int index, std::string &text) const;

private:
    // Reads one operator character at position i into the line, moving i past what it consumed.
    static void readOperatorCharacter(const std::string &text, size_t &i, std::string &line);
    // Stores a line at the next free place; false when all places are taken.
    bool storeLine(const std::string &line);

    int m_lineCount;
    int m_count = 0;
    std::string m_lines[maxLines];
};
