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

    void show(const std::string &text, Icon icon) override { shown.push_back({text, icon}); }
    bool confirm(const std::string &text) override { return answer(text, Icon::Question); }
    bool confirmWarning(const std::string &text) override { return answer(text, Icon::Warning); }

    std::vector<Shown> shown;
    std::deque<bool> answers;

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
