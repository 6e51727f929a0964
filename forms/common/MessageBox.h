#pragma once
#include <cstdio>
#include <string>

// The main window's message boxes. The program shows Qt boxes; tests answer from a script. Never
// called from a timer path or a worker thread.
//
// Once nobody may be there to answer (the program ends on a signal), no box is shown: what it would
// say goes to standard error as one line, and every question is answered No. A box that stands when
// that happens is taken down by the end, and its text is written then.
class MessageBox {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~MessageBox() = default;
    // A box with an OK button.
    void show(const std::string &text, Icon icon)
    {
        if (!m_unattended)
            showBox(text, icon);
        if (m_unattended)
            writeToStandardError(text);
    }
    // A question with Yes and No; true for Yes.
    bool confirm(const std::string &text) { return !m_unattended && askQuestion(text); }
    // A warning with Yes and No; true for Yes.
    bool confirmWarning(const std::string &text) { return !m_unattended && askWarning(text); }

    // From now on nobody may be there; for the rest of the process.
    void setUnattended() { m_unattended = true; }
    bool isUnattended() const { return m_unattended; }

    // What a box would say, when nobody may be there to read it: one line on standard error.
    static void writeToStandardError(const std::string &text)
    {
        std::string line;
        for (const char c : text) {
            const bool lineEnd = c == '\r' || c == '\n';
            if (!lineEnd)
                line += c;
            else if (!line.empty() && line.back() != ' ')
                line += ' ';
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::fprintf(stderr, "quarnel: %s\n", line.c_str());
    }

protected:
    virtual void showBox(const std::string &text, Icon icon) = 0;
    virtual bool askQuestion(const std::string &text) = 0;
    virtual bool askWarning(const std::string &text) = 0;

private:
    bool m_unattended = false;
};
