#pragma once
#include <string>
#include <vector>

// The main window's traffic log controls as the log display drives them: the list of one-line
// summaries (ListBoxLogger) and the detail box beside it (MemoLogger). Called on the GUI thread
// only. The GUI implements it on its widgets; tests use a recording fake.
//
// A selection set from here must not count as the user's click: the implementation does not call
// LogDisplayer::showSelectedDetail for it.
class LogView {
public:
    virtual ~LogView() = default;

    // The list: lines are added at the end and removed from the front.
    virtual void addLines(const std::vector<std::string> &lines) = 0;
    virtual void deleteFirstLines(int count) = 0;
    virtual int getLineCount() const = 0;
    // -1 when no line is selected.
    virtual int getSelectedIndex() const = 0;
    // -1 clears the selection.
    virtual void setSelectedIndex(int index) = 0;
    virtual void clearLines() = 0;

    // The detail box: its whole text.
    virtual void setDetailText(const std::string &text) = 0;
    virtual void clearDetail() = 0;
};
