#pragma once
#include "configuration/OperatorPrompt.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the message boxes the site loaders show and answers each Yes/No question with the
// answer given (No by default), or through onQuestion when set. Installs itself as the process's
// prompt while a test holds it.
class RecordingOperatorPrompt : public OperatorPrompt {
public:
    static std::shared_ptr<RecordingOperatorPrompt> install()
    {
        auto prompt = std::make_shared<RecordingOperatorPrompt>();
        OperatorPrompt::setInstance(prompt);
        return prompt;
    }
    static void uninstall() { OperatorPrompt::setInstance(nullptr); }

    bool askYesNo(const std::string &text) override
    {
        questions.push_back(text);
        if (onQuestion)
            onQuestion();
        return answer;
    }
    void showWarning(const std::string &text) override { warnings.push_back(text); }

    bool answer = false;
    std::function<void()> onQuestion;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
};
