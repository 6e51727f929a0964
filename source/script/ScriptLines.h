#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// The lines of one loaded script. Every line is counted and numbered by its 0-based index, and
// every line keeps its text. A line holds text when it has a character other than a blank (space or
// tab); only such a line can hold a statement, a label or an error. Each of them takes room of its
// own: its number, its flag and where its text begins, the texts lying one after the other in one
// buffer. An empty line is only counted. A line of blanks only belongs to a run of lines that hold
// the same blanks one after the other, and the run keeps that text once: a file of line breaks, or
// of lines of blanks, costs next to nothing per line.
//
// The lines are reached by their numbers, and those that hold text are walked (textLines) as
// (number, text) pairs; where they lie in the store stays inside it.
//
// Not locked: the Processor guards it. Lines are appended at the end only; the text of a line and
// its number never change once it is there.
class ScriptLines {
public:
    // What a file's lines will take, counted line by line before they are stored, so that the
    // store takes its whole room at once rather than growing by doubling.
    class Room {
    public:
        void add(std::string_view text);

    private:
        friend class ScriptLines;
        std::size_t m_textLines = 0;
        std::size_t m_textCharacters = 0;
        std::size_t m_blankRuns = 0;
        std::size_t m_blankCharacters = 0;
        // The line before, when it was one of blanks.
        bool m_afterBlank = false;
        std::string_view m_blank;
    };

    // A line that holds text, as the walk gives it.
    struct TextLine {
        int number;
        std::string_view text;
        bool executable;
    };
    class TextLineIterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TextLine;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TextLine;

        TextLine operator*() const;
        TextLineIterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const TextLineIterator &other) const { return m_at == other.m_at; }

    private:
        friend class ScriptLines;
        TextLineIterator(const ScriptLines *lines, int at) : m_lines(lines), m_at(at) {}
        const ScriptLines *m_lines;
        int m_at;
    };
    struct TextLineRange {
        TextLineIterator first;
        TextLineIterator last;
        TextLineIterator begin() const { return first; }
        TextLineIterator end() const { return last; }
    };

    // Whether a line holds text: a character other than a blank.
    static bool holdsText(std::string_view text);

    int count() const { return m_count; }
    // Room for the lines counted, on top of what is stored.
    void reserve(const Room &room);
    // A line after the last: its number is the count before it.
    void append(std::string_view text);

    // By line number; a number outside the script gives an empty, not executable line.
    std::string_view text(int line) const;
    bool executable(int line) const;
    ScriptLine line(int number) const;
    // A line that holds no text can be marked executable too (a terminal line may mark another
    // line than its own); it is then walked with the lines that hold text. Marking a line that
    // holds text, or clearing any mark, leaves a walk under way valid.
    void setExecutable(int line, bool on);

    // The lines that hold text (and those marked executable), in the order of their numbers, from
    // the given line number on. Every other line holds no statement and is never executable.
    TextLineRange textLines(int from = 0) const;

private:
    struct Stored {
        int32_t number;
        uint32_t begin;
    };
    // Lines first .. first + count - 1, each of the same blanks, which begin at begin in
    // m_blankText and end where the next run's begin.
    struct BlankRun {
        int32_t first;
        int32_t count;
        uint32_t begin;
    };
    // The first stored line numbered line or more (m_stored.size() when none is).
    int firstStoredFrom(int line) const;
    // Where a line is stored, or -1 when it takes no room of its own.
    int storedIndex(int line) const;
    std::string_view storedText(int k) const;
    std::string_view blankRunText(std::size_t r) const;
    // The blanks of a line in a run, or an empty text.
    std::string_view blankText(int line) const;
    TextLine textLineAt(int k) const;

    std::string m_text;
    std::vector<Stored> m_stored;
    std::vector<bool> m_executable;
    std::string m_blankText;
    std::vector<BlankRun> m_blankRuns;
    int m_count = 0;
};
