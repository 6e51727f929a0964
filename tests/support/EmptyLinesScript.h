#pragma once
#include <iterator>
#include <map>
#include <string>

// A script of long runs of lines without a statement between a few code lines, its lines ended by
// CR, LF or CR LF alone or by the three in turn, and the 0-based number of each code line as the
// engineer counts lines (every line break ends one line, a CR LF pair being one break). The lines
// of the runs are empty, or hold blanks only: one space on each, a space and a tab on each, or
// blanks that change from line to line (a few lines alike, then others, now and then an empty one).
class EmptyLinesScript {
public:
    enum class Ends { Cr, Lf, CrLf, Mixed };
    static constexpr Ends allEnds[] = {Ends::Cr, Ends::Lf, Ends::CrLf, Ends::Mixed};
    enum class Fill { Nothing, Space, SpaceTab, Changing };
    static const char *name(Ends ends)
    {
        switch (ends) {
        case Ends::Cr:
            return "CR";
        case Ends::Lf:
            return "LF";
        case Ends::CrLf:
            return "CR LF";
        default:
            return "mixed";
        }
    }

    static const char *name(Fill fill)
    {
        switch (fill) {
        case Fill::Nothing:
            return "empty";
        case Fill::Space:
            return "a space";
        case Fill::SpaceTab:
            return "a space and a tab";
        default:
            return "changing blanks";
        }
    }

    // Every line end with empty runs, and each fill of blanks with some line end.
    struct Kind {
        Ends ends;
        Fill fill;
    };
    static constexpr Kind allKinds[] = {{Ends::Cr, Fill::Nothing},   {Ends::Lf, Fill::Nothing},
                                        {Ends::CrLf, Fill::Nothing}, {Ends::Mixed, Fill::Nothing},
                                        {Ends::Mixed, Fill::Space},  {Ends::Lf, Fill::SpaceTab},
                                        {Ends::CrLf, Fill::Changing}};
    static std::string name(const Kind &kind)
    {
        return std::string(name(kind.ends)) + ", " + name(kind.fill);
    }

    explicit EmptyLinesScript(Ends ends, Fill fill = Fill::Nothing) : m_ends(ends), m_fill(fill) {}
    explicit EmptyLinesScript(const Kind &kind) : EmptyLinesScript(kind.ends, kind.fill) {}

    // Lines without a statement, each holding what the fill gives for its number.
    EmptyLinesScript &empty(int lines)
    {
        for (int i = 0; i < lines; ++i) {
            m_text += fillOf(m_breaks);
            endLine();
        }
        return *this;
    }
    // What a line of a run holds, by its number.
    std::string fillOf(int line) const
    {
        static const char *const changing[] = {" ", " ", "\t", "", "\t", "  \t ", "\t", "\t", " "};
        switch (m_fill) {
        case Fill::Nothing:
            return "";
        case Fill::Space:
            return " ";
        case Fill::SpaceTab:
            return " \t";
        default:
            return changing[line % std::size(changing)];
        }
    }
    // A code line (each text once in a script).
    EmptyLinesScript &code(const std::string &line)
    {
        m_code[line] = m_breaks;
        m_text += line;
        endLine();
        return *this;
    }

    const std::string &text() const { return m_text; }
    // The file's lines: one more than its breaks (after the last break an empty line).
    int lineCount() const { return m_breaks + 1; }
    int lineOf(const std::string &code) const { return m_code.at(code); }
    // The text of any line, as read from the file.
    std::string textOf(int line) const
    {
        for (const auto &[code, at] : m_code)
            if (at == line)
                return code;
        return line >= m_breaks ? std::string() : fillOf(line);
    }
    const std::map<std::string, int> &codeLines() const { return m_code; }

private:
    void endLine()
    {
        // Mixed: LF, CR LF, CR, CR LF in turn, so that no CR comes right before an LF of the
        // next break (the two would be one CR LF break).
        static const char *const mixed[] = {"\n", "\r\n", "\r", "\r\n"};
        switch (m_ends) {
        case Ends::Cr:
            m_text += '\r';
            break;
        case Ends::Lf:
            m_text += '\n';
            break;
        case Ends::CrLf:
            m_text += "\r\n";
            break;
        case Ends::Mixed:
            m_text += mixed[m_breaks % 4];
            break;
        }
        ++m_breaks;
    }

    Ends m_ends;
    Fill m_fill;
    std::string m_text;
    int m_breaks = 0;
    std::map<std::string, int> m_code;
};
