#include "core/base/CsvParser.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace {

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// The text between begin and end with blanks at both ends removed.
std::string trimmed(const std::string &text, size_t begin, size_t end)
{
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

CsvParser::CsvParser(char commentChar, char separator) : m_separator(separator), m_commentChar(commentChar) {}

CsvParser::CsvParser(const std::string &fileName, char commentChar, char separator)
    : m_separator(separator), m_commentChar(commentChar), m_fileName(fileName)
{
    try {
        if (!openStream(fileName))
            return;
        m_stream.seekg(0, std::ios::end);
        const std::streamoff size = m_stream.tellg();
        if (size > 0)
            m_fileSize = size;
        m_position = m_fileSize;
    } catch (...) {
        m_stream.close();
    }
}

bool CsvParser::openStream(const std::string &fileName)
{
    // A folder opens like a file here but can never be read; it is not a file to read.
    std::error_code ec;
    if (std::filesystem::is_directory(fileName, ec))
        return false;
    m_stream.open(fileName, std::ios::in | std::ios::binary);
    return m_stream.is_open();
}

CsvParser::~CsvParser()
{
    close();
}

bool CsvParser::open(const std::string &fileName)
{
    try {
        if (m_stream.is_open()) {
            m_stream.close();
            m_lineNumber = 0;
        }
        m_stream.clear();
        m_position = 0;
        return openStream(fileName);
    } catch (...) {
        return false;
    }
}

bool CsvParser::rewind()
{
    return open(m_fileName);
}

void CsvParser::close()
{
    m_lineNumber = 0;
    try {
        m_stream.close();
    } catch (...) {
    }
    m_position = 0;
}

bool CsvParser::readLine()
{
    m_line.clear();
    m_fieldStart = 0;
    bool ended = false;
    std::filebuf *buffer = m_stream.is_open() ? m_stream.rdbuf() : nullptr;
    if (buffer != nullptr && m_stream.good()) {
        try {
            using Traits = std::filebuf::traits_type;
            for (;;) {
                const Traits::int_type next = buffer->sbumpc();
                if (Traits::eq_int_type(next, Traits::eof())) {
                    m_stream.setstate(std::ios::eofbit);
                    break;
                }
                ++m_position;
                const char c = Traits::to_char_type(next);
                if (c == '\n') {
                    ended = true;
                    break;
                }
                if (c == '\r') {
                    // CR LF is one line end, as a text-mode stream on the other platform reads it.
                    if (Traits::eq_int_type(buffer->sgetc(), Traits::to_int_type('\n'))) {
                        buffer->sbumpc();
                        ++m_position;
                    }
                    ended = true;
                    break;
                }
                m_line += c;
            }
        } catch (...) {
            // A read error ends the file; what was read of the line is still handed out.
            m_stream.setstate(std::ios::badbit);
        }
    }
    if (!m_line.empty() && m_line[0] == m_commentChar)
        m_line.clear();
    // The comment is cut once per line: nothing after it can ever become a field.
    if (m_commentChar != m_separator) {
        const size_t comment = m_line.find(m_commentChar);
        if (comment != std::string::npos)
            m_line.erase(comment);
    }
    if (m_lineNumber < INT_MAX)
        ++m_lineNumber;
    return ended;
}

bool CsvParser::getNextField(std::string &field, bool &endOfLine)
{
    bool more = true;
    while (more && restLength() == 0) {
        more = readLine();
        m_lastReadOk = more;
    }
    const size_t separator = m_line.find(m_separator, m_fieldStart);
    if (separator != std::string::npos) {
        field = trimmed(m_line, m_fieldStart, separator);
        m_fieldStart = separator + 1;
    } else {
        field = trimmed(m_line, m_fieldStart, m_line.size());
        m_fieldStart = m_line.size();
    }
    endOfLine = restLength() == 0;
    return m_lastReadOk || !endOfLine;
}

int CsvParser::getPercentRead() const
{
    if (m_fileSize <= 0 || m_position <= 0)
        return 0;
    // Computed in 64 bits so that large files cannot overflow; a file that grew since it was
    // measured is shown as complete rather than beyond it.
    const int64_t percent = m_position * 100 / m_fileSize;
    return percent > 100 ? 100 : static_cast<int>(percent);
}

std::string CsvParser::getFileName() const
{
    const size_t slash = m_fileName.find_last_of('/');
    return slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
}
