#pragma once
#include "forms/common/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

// Records every box the window shows and answers its questions from a queue (No when empty).
class ScriptedMessageBox : public MessageBox {
public:
    struct Shown {
        std::string text;
        Icon icon;
    };

    std::vector<Shown> shown;
    std::deque<bool> answers;

protected:
    void showBox(const std::string &text, Icon icon) override { shown.push_back({text, icon}); }
    bool askQuestion(const std::string &text) override { return answer(text, Icon::Question); }
    bool askWarning(const std::string &text) override { return answer(text, Icon::Warning); }

private:
    bool answer(const std::string &text, Icon icon)
    {
        shown.push_back({text, icon});
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
};
