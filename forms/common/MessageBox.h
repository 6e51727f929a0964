#pragma once
#include <cstdio>
#include <string>

// The main window's message boxes. The program shows Qt boxes; tests answer from a script. Never
// called from a timer path or a worker thread.
class MessageBox {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~MessageBox() = default;
    // A box with an OK button.
    virtual void show(const std::string &text, Icon icon) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const std::string &text) = 0;
    // A warning with Yes and No; true for Yes.
    virtual bool confirmWarning(const std::string &text) = 0;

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
};
