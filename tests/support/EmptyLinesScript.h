#pragma once
#include <map>
#include <string>

// A script of long runs of empty lines between a few code lines, its lines ended by CR, LF or
// CR LF alone or by the three in turn, and the 0-based number of each code line as the engineer
// counts lines (every line break ends one line, a CR LF pair being one break).
class EmptyLinesScript {
public:
    enum class Ends { Cr, Lf, CrLf, Mixed };
    static constexpr Ends allEnds[] = {Ends::Cr, Ends::Lf, Ends::CrLf, Ends::Mixed};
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

    explicit EmptyLinesScript(Ends ends) : m_ends(ends) {}

    EmptyLinesScript &empty(int lines)
    {
        for (int i = 0; i < lines; ++i)
            endLine();
        return *this;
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
    std::string m_text;
    int m_breaks = 0;
    std::map<std::string, int> m_code;
};
