#pragma once
#include "configuration/ProgressView.h"

#include <memory>

// Counts how often the loaders close the progress window. Installs itself while held.
class RecordingProgressView : public ProgressView {
public:
    static std::shared_ptr<RecordingProgressView> install()
    {
        auto view = std::make_shared<RecordingProgressView>();
        ProgressView::setInstance(view);
        return view;
    }
    static void uninstall() { ProgressView::setInstance(nullptr); }

    void closeProgress() override { ++closes; }

    int closes = 0;
};
