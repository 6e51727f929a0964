/*
 * Keeps an INI file as its list of lines and rebuilds a section and key index from those lines
 * after every load or change, so comments, blank lines and spelling survive a save. Names are
 * trimmed and matched without regard to ASCII case, and for reading the first occurrence of a
 * section or key wins. Writes only edit the lines in memory. save() writes them out with CRLF ends
 * through a temporary file that is renamed over the old one. A missing file reads as having no
 * sections.
 */
#include "platform/IniFile.h"

#include "platform/DataFile.h"
#include "platform/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

bool isBlank(char c)
{
    // Every byte up to 0x20 counts as blank, so all control characters and the space are trimmed;
    // bytes above 0x7F are not.
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string trimmed(const std::string &text, size_t begin = 0, size_t end = std::string::npos)
{
    // end may be npos or past the text and is clamped, so trimmed(text, from) trims from that
    // index to the end.
    if (end > text.size())
        end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string lowered(const std::string &text)
{
    // Only ASCII letters are lowered, after trimming, so " PORT " and "port" give the same index
    // key.
    std::string result = trimmed(text);
    for (char &c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Line ends inside a written text would add lines (and so sections or keys) of their own.
std::string singleLine(std::string text)
{
    for (char &c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

enum class LineKind { Other, Section, Key };

// Classifies one line; name receives the section or key name as written (trimmed).
LineKind classify(const std::string &line, std::string &name)
{
    size_t first = 0;
    while (first < line.size() && isBlank(line[first]))
        ++first;
    if (first == line.size() || line[first] == ';')
        return LineKind::Other;
    if (line[first] == '[') {
        // A section line without a closing bracket takes the rest of the line as its name: "[Com1"
        // gives "Com1". Text after ']' is ignored.
        const size_t close = line.find(']', first + 1);
        name = trimmed(line, first + 1, close);
        return LineKind::Section;
    }
    // The first '=' splits the line, so a value may hold '=': "A=b=c" is key "A" with value "b=c".
    const size_t equals = line.find('=', first);
    if (equals == std::string::npos)
        return LineKind::Other;
    name = trimmed(line, first, equals);
    // A line whose first non-blank character is '=' has no name and counts as other text.
    return name.empty() ? LineKind::Other : LineKind::Key;
}

// The value of a key line: trimmed, with one pair of matching surrounding quotes removed.
std::string valueOf(const std::string &line)
{
    std::string value = trimmed(line, line.find('=') + 1);
    // Only a matching pair is stripped: "\"x\"" gives x, "\"x'" stays as written, and "\"\"" gives
    // an empty value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path))
{
    // Loads at once; a refused file leaves error() set and no sections.
    reload();
}

bool IniFile::reload()
{
    std::string data;
    switch (DataFile::read(m_path, data, m_error)) {
    // A missing file is not an error: the lines are emptied and the index is rebuilt, so every
    // read falls back to its default.
    case DataFile::Status::Missing:
        m_error.clear();
        m_lines.clear();
        parse();
        return true;
    // A refused file keeps the lines and index from before and returns false, with the error text
    // set by DataFile::read.
    case DataFile::Status::Refused:
        return false;
    case DataFile::Status::Opened:
        m_error.clear();
        break;
    }

    std::vector<std::string> lines;
    size_t start = 0;
    // Lines are split at CR, LF or CRLF, each end counted once: "a\r\nb\rc\n" gives "a", "b", "c".
    // A final line without an end is kept, and no empty line follows a final line end.
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        lines.emplace_back(data, start, i - start);
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        lines.emplace_back(data, start);
    m_lines = std::move(lines);
    parse();
    return true;
}

void IniFile::parse()
{
    m_sections.clear();
    m_sectionIndex.clear();
    // current stays null until the first section line. firstOccurrence tells whether the current
    // section line is the first one with that name, since only then does lastKey move.
    Section *current = nullptr;
    bool firstOccurrence = false;
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        switch (classify(m_lines[i], name)) {
        case LineKind::Section: {
            // A repeated section reuses the first entry, so its keys join that section, and the
            // stored name is the first spelling.
            const auto [it, added] = m_sectionIndex.emplace(lowered(name), m_sections.size());
            if (added) {
                m_sections.push_back(Section{name, i, {}, {}});
            }
            // Taken again after each push_back, because growing m_sections can move its elements.
            current = &m_sections[it->second];
            firstOccurrence = added;
            break;
        }
        case LineKind::Key:
            if (current == nullptr)
                break; // keys before the first section belong to none
            // Only the first line of a key is indexed; later duplicates are ignored for reading.
            // keyLines keeps the order in which keys first appear.
            if (current->keys.emplace(lowered(name), i).second)
                current->keyLines.push_back(i);
            // lastKey tracks the last key line in the first occurrence of the section, duplicates
            // included; writeString inserts new keys after it.
            if (firstOccurrence)
                current->lastKey = i;
            break;
        case LineKind::Other:
            break;
        }
    }
}

const IniFile::Section *IniFile::findSection(const std::string &section) const
{
    const auto it = m_sectionIndex.find(lowered(section));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const std::string *IniFile::findLine(const std::string &section, const std::string &key) const
{
    const Section *found = findSection(section);
    if (found == nullptr)
        return nullptr;
    const auto it = found->keys.find(lowered(key));
    return it == found->keys.end() ? nullptr : &m_lines[it->second];
}

std::string IniFile::readString(const std::string &section, const std::string &key,
                                const std::string &defaultValue, size_t bufferLength) const
{
    // Like the profile function: the default stands only for a missing key; a key written with an
    // empty value ("Parity=") reads as an empty text.
    const std::string *line = findLine(section, key);
    std::string value = line != nullptr ? valueOf(*line) : defaultValue;
    // bufferLength counts room for a terminator, as a C buffer would: with 5, "Serial" reads as
    // "Seri". 0 means no cut.
    if (bufferLength > 0 && value.size() > bufferLength - 1)
        value.resize(bufferLength - 1);
    return value;
}

int IniFile::readInteger(const std::string &section, const std::string &key, int defaultValue) const
{
    // A missing key or an empty value has no digit and so gives the default.
    const std::string text = readString(section, key, "");
    size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    unsigned base = 10;
    // "0x" after the sign selects hex, so "-0x1F" reads -31. Parsing stops at the first non-digit,
    // so "12abc" reads 12.
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    // Accumulates the magnitude up to just beyond the range of int, so nothing can overflow.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    // So "0x" alone reads 0 rather than the default.
    bool anyDigit = base == 16; // the 0 of "0x" is a digit
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        anyDigit = true;
        magnitude = magnitude * base + digit;
        // Values past the range saturate: "99999999999" reads INT_MAX and "-99999999999" reads
        // INT_MIN.
        if (magnitude > limit)
            magnitude = limit;
    }
    if (!anyDigit)
        return defaultValue;
    if (negative)
        return static_cast<int>(-magnitude); // -limit is INT_MIN
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

bool IniFile::hasSection(const std::string &section) const
{
    return findSection(section) != nullptr;
}

std::vector<std::string> IniFile::sectionNames() const
{
    std::vector<std::string> names;
    names.reserve(m_sections.size());
    // In order of first occurrence, each name spelled as its first section line writes it.
    for (const Section &section : m_sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> IniFile::keyNames(const std::string &section) const
{
    std::vector<std::string> names;
    if (const Section *found = findSection(section)) {
        std::string name;
        for (size_t line : found->keyLines) {
            // Each key's spelling comes from its first line in the file.
            classify(m_lines[line], name);
            names.push_back(name);
        }
    }
    return names;
}

void IniFile::writeString(const std::string &section, const std::string &key, const std::string &value)
{
    // Line ends become spaces; section and key are also trimmed, because parse trims names on
    // reading.
    const std::string cleanSection = trimmed(singleLine(section));
    const std::string cleanKey = trimmed(singleLine(key));
    const std::string cleanValue = singleLine(value);
    const Section *found = findSection(cleanSection);
    if (found == nullptr) {
        // A new section goes at the end, after one blank line unless the last line is blank
        // already: writing Port=COM1 to a missing [Serial] adds "", "[Serial]" and "Port=COM1".
        if (!m_lines.empty() && !trimmed(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + cleanSection + "]");
        m_lines.push_back(cleanKey + "=" + cleanValue);
    } else if (const auto it = found->keys.find(lowered(cleanKey)); it != found->keys.end()) {
        std::string written; // keep the key's spelling as the file has it
        // The key's first line is replaced whole. Its spelling is kept, and its old value and
        // anything else after the '=' are dropped.
        classify(m_lines[it->second], written);
        m_lines[it->second] = written + "=" + cleanValue;
    } else {
        // A new key in an existing section goes right after that section's lastKey line.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(found->lastKey + 1),
                       cleanKey + "=" + cleanValue);
    }
    // Rebuilt because an insertion shifts the line numbers held in the index.
    parse();
}

void IniFile::deleteKey(const std::string &section, const std::string &key)
{
    // Every line of the key goes, in every occurrence of the section, not only the first one that
    // reading sees.
    const std::string wantedSection = lowered(section);
    const std::string wantedKey = lowered(key);
    bool inSection = false;
    bool removed = false;
    std::string name;
    std::vector<std::string> kept;
    kept.reserve(m_lines.size());
    for (std::string &line : m_lines) {
        const LineKind kind = classify(line, name);
        if (kind == LineKind::Section)
            inSection = lowered(name) == wantedSection;
        if (kind == LineKind::Key && inSection && lowered(name) == wantedKey) {
            removed = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    // When nothing was removed the lines are as before, so the index still holds.
    if (removed)
        parse();
}

bool IniFile::save()
{
    // Every line, the last one too, ends with CRLF.
    std::string data;
    for (const std::string &line : m_lines) {
        data += line;
        data += "\r\n";
    }

    // Keep the old file's permissions; a new file gets the usual ones for settings.
    mode_t mode = 0644;
    struct stat info {};
    // The 07777 mask keeps the set-id and sticky bits along with the permission bits.
    if (::stat(m_path.c_str(), &info) == 0)
        mode = info.st_mode & 07777;

    // m_saveError is 0 after a successful save; otherwise it holds the errno of the step that
    // failed.
    m_saveError = 0;
    std::string temporary = m_path + ".XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file beside the target, so the rename stays
    // within one file system.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        m_saveError = errno;
        return false;
    }
    // fsync runs before close and rename, so the renamed file already holds all its data. The
    // first failing step stops the chain.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    if (!ok)
        m_saveError = errno;
    // A failing close also fails the save, but its errno is taken only if nothing failed before
    // it.
    if (::close(fd) != 0 && ok) {
        m_saveError = errno;
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        m_saveError = errno;
        ok = false;
    }
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace platform
