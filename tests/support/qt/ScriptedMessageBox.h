#pragma once
#include "forms/MessageBox.h"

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
    bool confirm(const std::string &text) override
    {
        shown.push_back({text, Icon::Question});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;
    std::deque<bool> answers;
};
