#pragma once
#include "configuration/SignTypeChooser.h"

#include <deque>
#include <memory>
#include <vector>

// Records every sign type question and answers them in turn from a queue of answers (not
// confirmed once the queue is empty). Installs itself as the process's chooser while held.
class RecordingSignTypeChooser : public SignTypeChooser {
public:
    static std::shared_ptr<RecordingSignTypeChooser> install()
    {
        auto chooser = std::make_shared<RecordingSignTypeChooser>();
        SignTypeChooser::setInstance(chooser);
        return chooser;
    }
    static void uninstall() { SignTypeChooser::setInstance(nullptr); }

    Answer confirmSignType(const Question &question) override
    {
        questions.push_back(question);
        if (answers.empty())
            return Answer();
        Answer next = answers.front();
        answers.pop_front();
        return next;
    }

    std::deque<Answer> answers;
    std::vector<Question> questions;
};
