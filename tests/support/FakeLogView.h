#pragma once
#include "core/log/LogView.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The log list and detail box of the main window, as plain data. beforeAddLines, when set, runs
// at the start of every addLines (a test can hold the GUI side there).
class FakeLogView : public LogView {
public:
    void addLines(const std::vector<std::string> &added) override
    {
        if (beforeAddLines)
            beforeAddLines(added.size());
        lines.insert(lines.end(), added.begin(), added.end());
    }
    void deleteFirstLines(int count) override
    {
        count = std::min<int>(count, static_cast<int>(lines.size()));
        if (count <= 0)
            return;
        lines.erase(lines.begin(), lines.begin() + count);
        // A list control keeps the selection on its line; a deleted line loses it.
        if (selected >= 0)
            selected = selected >= count ? selected - count : -1;
    }
    int getLineCount() const override { return static_cast<int>(lines.size()); }
    int getSelectedIndex() const override { return selected; }
    void setSelectedIndex(int index) override
    {
        selected = index >= 0 && index < getLineCount() ? index : -1;
        ++selections;
    }
    void clearLines() override
    {
        lines.clear();
        selected = -1;
    }
    void setDetailText(const std::string &text) override { detail = text; }
    void clearDetail() override { detail.clear(); }

    // What the user does: click a line.
    void click(int index) { selected = index; }

    std::vector<std::string> lines;
    int selected = -1;
    int selections = 0;
    std::string detail;
    std::function<void(std::size_t)> beforeAddLines;
};
