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
        showOwn(text, [&] {
            showBox(text, icon);
            return 0;
        }, 0);
    }
    // A question with Yes and No; true for Yes.
    bool confirm(const std::string &text) { return answeredYes([&] { return askQuestion(text); }); }
    // A warning with Yes and No; true for Yes.
    bool confirmWarning(const std::string &text) { return answeredYes([&] { return askWarning(text); }); }
    // A box of the caller's own (a caption or buttons of its own), shown by ask, which gives back the
    // answer: unless nobody may be there. Then, and when nobody may be there by the time the box
    // was taken down, its text goes to standard error, and the answer is `unanswered`.
    template <typename Ask> int showOwn(const std::string &text, Ask ask, int unanswered) const
    {
        if (!m_unattended) {
            const int answer = ask();
            if (!m_unattended)
                return answer;
        }
        writeToStandardError(text);
        return unanswered;
    }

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
    // A question is answered No when nobody may be there, before it is asked or by the time it was
    // taken down.
    template <typename Ask> bool answeredYes(Ask ask) const { return !m_unattended && ask() && !m_unattended; }

    bool m_unattended = false;
};
