#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// A profile (ini) file with the semantics of the other platform's profile functions: section and
// key names case-insensitive (ASCII), values trimmed with one pair of surrounding quotes (" or ')
// removed, the first of duplicate sections or keys wins. A missing key reads as the default; a key
// with an empty value reads as an empty text, and as the default integer (no digits).
// Lines are byte strings; CR, LF and CR LF each end a line; ';' starts a comment line. Writes
// change the text in memory and keep the rest of the file (comments, order) as it was; save()
// replaces the file by rename, so a crash never leaves it half written.
//
// Not synchronised: the owner serialises writes against reads.
class IniFile {
public:
    // Loads the file if it exists; a missing or unreadable file reads as empty.
    explicit IniFile(std::string path);

    // Re-reads the file. A missing file reads as empty; false (and the content unchanged) when
    // it exists but cannot be read, is not a regular file or is far too large for an ini file.
    bool reload();
    const std::string &path() const { return m_path; }
    // Why the last read failed, naming the file; empty after a read that worked.
    const std::string &error() const { return m_error; }

    // The value (empty for an empty value), or defaultValue when the key is missing; cut to
    // bufferLength - 1 characters when bufferLength > 0 (the size of the caller's buffer).
    std::string readString(const std::string &section, const std::string &key,
                           const std::string &defaultValue, size_t bufferLength = 0) const;
    // Optional leading blanks and sign, then decimal digits (or 0x and hexadecimal digits), up to
    // the first other character; defaultValue when there is no digit. Values beyond the range of
    // int read as its nearest limit.
    int readInteger(const std::string &section, const std::string &key, int defaultValue) const;

    bool hasSection(const std::string &section) const;
    // Section names as written, in file order, each name once.
    std::vector<std::string> sectionNames() const;
    // Key names of the section as written, in file order, each name once.
    std::vector<std::string> keyNames(const std::string &section) const;

    // Sets the value in memory: replaces the key's line, or adds the key at the end of its
    // section, or adds the section at the end of the file. Line ends in any of the texts become
    // blanks so that a value can never add lines of its own.
    void writeString(const std::string &section, const std::string &key, const std::string &value);
    // Removes every line of the key from the section.
    void deleteKey(const std::string &section, const std::string &key);

    // Writes a temporary file beside the file (CR LF line ends) and renames it over the old one.
    // False, with the old file intact, when any step fails; getSaveError then gives the errno.
    bool save();
    int getSaveError() const { return m_saveError; }

private:
    struct Section {
        std::string name;                             // as first written
        size_t lastKey = 0;                           // line after which new keys go
        std::vector<size_t> keyLines;                 // first line of each key, in file order
        std::unordered_map<std::string, size_t> keys; // lower-case key -> its first line
    };

    // Rebuilds the index of sections and keys from m_lines.
    void parse();
    const Section *findSection(const std::string &section) const;
    // The line of the key's first occurrence, or nullptr.
    const std::string *findLine(const std::string &section, const std::string &key) const;

    std::string m_path;
    std::string m_error;
    std::vector<std::string> m_lines;
    // One entry per section name (sections written twice are merged, the first keeping its keys).
    std::vector<Section> m_sections;
    std::unordered_map<std::string, size_t> m_sectionIndex; // lower-case name -> m_sections index
    int m_saveError = 0;
};

} // namespace platform
