#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a text file of separated fields one field at a time. There is no quoting: a quote is an
// ordinary character and a separator always separates. A line whose first character is the
// comment character is skipped whole; elsewhere (unless the comment character is also the
// separator) the comment character cuts off the rest of its line. The reader never throws.
//
// The file is read in binary mode: CR LF counts as one line end, as does a lone CR or a lone LF,
// so files from either platform give the same fields and line numbers. Texts are byte strings.
//
// Only a regular file of at most the size limit is opened, and opening never waits: a FIFO or a
// device given as a data file, or a file far larger than any real one, is not opened, and
// getOpenError() says why.
class CsvParser {
public:
    CsvParser(char commentChar, char separator);
    // Opens the file and measures its size; the stream is left at the end of the file, so the
    // caller reopens it (open or rewind) before reading.
    CsvParser(const std::string &fileName, char commentChar, char separator);
    // The size above which a file is not opened (bytes).
    static const long long maxFileBytes;
    virtual ~CsvParser();
    CsvParser(const CsvParser &) = delete;
    CsvParser &operator=(const CsvParser &) = delete;

    // Closes an open stream (the line number becomes 0) and opens fileName from its start. A
    // pending remainder of a line is kept: callers that stop part-way call skipLine first.
    bool open(const std::string &fileName);
    // open() with the file name given to the constructor.
    bool rewind();
    void close();

    // Reads the next physical line; false when it met the end of the file or a read error.
    bool readLine();
    // Hands out the next field of the current line, reading lines as needed. Returns false only
    // when the last line met the end of the file and nothing of it remains after this field.
    bool getNextField(std::string &field, bool &endOfLine);
    void skipLine()
    {
        m_line.clear();
        m_fieldStart = 0;
    }

    int getLineNumber() const { return m_lineNumber; }
    // How far through the file the reader is, 0 to 100 (0 when the size is unknown).
    int getPercentRead() const;
    // The file name given to the constructor, without its folder.
    std::string getFileName() const;
    // Why the last open failed, naming the file; empty after an open that worked and for a file
    // that does not exist.
    const std::string &getOpenError() const { return m_openError; }
    // The reader's own text for a file it cannot open, followed by why.
    std::string openFailure(const std::string &text) const
    {
        return m_openError.empty() ? text : text + " " + m_openError;
    }

private:
    bool openStream(const std::string &fileName, long long &size);
    void closeStream();
    // The next byte of the file, or -1 at its end or on a read error (which ends it too).
    int nextByte();
    int peekByte();
    bool fill();

    // The rest of the current line that fields are still taken from.
    size_t restLength() const { return m_line.size() - m_fieldStart; }

    char m_separator;
    char m_commentChar;
    // The current line, its comment already cut off; fields are taken from m_fieldStart on, so a
    // line of many fields is walked once rather than shortened from the front for each field.
    std::string m_line;
    size_t m_fieldStart = 0;
    int m_fd = -1;
    std::vector<char> m_buffer;
    size_t m_bufferAt = 0;
    size_t m_bufferEnd = 0;
    // The end of the file (or a read error) was met: nothing more is read until it is reopened.
    bool m_ended = false;
    std::string m_openError;
    int64_t m_fileSize = 0;
    int m_lineNumber = 0;
    bool m_lastReadOk = false;
    std::string m_fileName;
    // Bytes taken from the stream since it was opened; the read position, which a stream in its
    // end-of-file state no longer reports.
    int64_t m_position = 0;
};
