#pragma once
#include "script/Statement.h"

#include <string>

// PROMPT, NOTICE, QUESTION and PROGRESS: a dialog shown by the main window from the registers the
// operation fills. PROMPT and PROGRESS wait until the main window has handled them; NOTICE and
// QUESTION go on at once.
class DialogStatement : public Statement {
public:
    enum class Kind { Prompt, Notice, Question, Progress };

    // Prompt, Notice: text, timeout. Question: text, default, timeout. Progress: caption, status,
    // percentage.
    DialogStatement(Kind kind, std::string text, std::string status, ExpressionPtr first,
                    ExpressionPtr second)
        : m_kind(kind), m_text(std::move(text)), m_status(std::move(status)), m_first(std::move(first)),
          m_second(std::move(second))
    {
    }
    void execute(Processor &processor) override;
    std::string describe(Processor &processor) override;

private:
    Kind m_kind;
    std::string m_text;
    std::string m_status;
    ExpressionPtr m_first;
    ExpressionPtr m_second;
};
