#include "core/base/CsvParser.h"

#include "platform/DataFile.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

constexpr size_t bufferSize = 65536;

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

const long long CsvParser::maxFileBytes = platform::DataFile::maxBytes;

CsvParser::CsvParser(const std::string &fileName, char commentChar, char separator)
    : m_separator(separator), m_commentChar(commentChar), m_fileName(fileName)
{
    long long size = 0;
    if (!openStream(fileName, size))
        return;
    m_fileSize = size;
    // Left at the end of the file, as the readers expect: they reopen it before reading.
    m_position = m_fileSize;
    m_ended = true;
}

bool CsvParser::openStream(const std::string &fileName, long long &size)
{
    closeStream();
    m_openError.clear();
    const platform::DataFile::Status status =
        platform::DataFile::open(fileName, m_fd, size, m_openError, maxFileBytes);
    if (status == platform::DataFile::Status::Missing)
        m_openError.clear(); // the readers' own texts say that much
    if (status != platform::DataFile::Status::Opened)
        return false;
    m_buffer.resize(bufferSize);
    return true;
}

void CsvParser::closeStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bufferAt = 0;
    m_bufferEnd = 0;
    m_ended = false;
}

CsvParser::~CsvParser()
{
    close();
}

bool CsvParser::open(const std::string &fileName)
{
    if (m_fd >= 0)
        m_lineNumber = 0;
    m_position = 0;
    long long size = 0;
    return openStream(fileName, size);
}

bool CsvParser::rewind()
{
    return open(m_fileName);
}

void CsvParser::close()
{
    m_lineNumber = 0;
    closeStream();
    m_position = 0;
}

bool CsvParser::fill()
{
    if (m_fd < 0 || m_ended)
        return false;
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read error ends the file; what was read of the line is still handed out.
            m_ended = true;
            return false;
        }
        m_bufferAt = 0;
        m_bufferEnd = static_cast<size_t>(got);
        return true;
    }
}

int CsvParser::nextByte()
{
    if (m_bufferAt == m_bufferEnd && !fill())
        return -1;
    ++m_position;
    return static_cast<unsigned char>(m_buffer[m_bufferAt++]);
}

int CsvParser::peekByte()
{
    if (m_bufferAt == m_bufferEnd && !fill())
        return -1;
    return static_cast<unsigned char>(m_buffer[m_bufferAt]);
}

bool CsvParser::readLine()
{
    m_line.clear();
    m_fieldStart = 0;
    bool ended = false;
    for (;;) {
        const int next = nextByte();
        if (next < 0)
            break;
        const char c = static_cast<char>(next);
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c == '\r') {
            // CR LF is one line end, as a text-mode stream on the other platform reads it.
            if (peekByte() == '\n')
                nextByte();
            ended = true;
            break;
        }
        m_line += c;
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
