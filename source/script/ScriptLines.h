#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of a loaded script (Processor::Line): whether it is run, its 0-based number within its
// script, and its text as read, without its line break.
struct ScriptLine {
    bool executable = false;
    int32_t number = 0;
    std::string text;
};

// The lines of one loaded script. Every line is counted and numbered by its 0-based index, but only
// a line that holds a character, or was marked executable, takes room of its own: the texts of such
// lines lie one after the other in one buffer, each line with its number and where its text begins.
// An empty line is only counted, so a file of line breaks costs no memory per line, and a pass that
// wants the lines with text goes through those alone.
//
// Not locked: the Processor guards it. Lines are appended at the end only; the text of a line and
// its number never change once it is there.
class ScriptLines {
public:
    int count() const { return m_count; }
    // A line after the last: its number is the count before it.
    void append(std::string_view text);
    void appendEmpty(int lines = 1);
    // Room for so many more characters of text, for a file whose size is known.
    void reserveText(std::size_t characters) { m_text.reserve(m_text.size() + characters); }

    // By line number; a number outside the script gives an empty, not executable line.
    std::string_view text(int line) const;
    bool executable(int line) const;
    ScriptLine line(int number) const;
    // An empty line marked executable (a terminal line may mark another than its own) takes room.
    void setExecutable(int line, bool on);

    // The lines that take room, in the order of their numbers: k = 0 .. storedCount() - 1.
    int storedCount() const { return static_cast<int>(m_stored.size()); }
    int storedNumber(int k) const { return m_stored[k].number; }
    std::string_view storedText(int k) const;
    bool storedExecutable(int k) const { return m_executable[k]; }
    void setStoredExecutable(int k, bool on) { m_executable[k] = on; }
    // The first of them numbered line or more (storedCount() when none is).
    int firstStoredFrom(int line) const;

private:
    struct Stored {
        int32_t number;
        uint32_t begin;
    };
    // The stored index of a line, or -1 when the line takes no room.
    int storedIndex(int line) const;

    std::string m_text;
    std::vector<Stored> m_stored;
    std::vector<bool> m_executable;
    int m_count = 0;
};
