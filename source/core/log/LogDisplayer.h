#pragma once
#include "core/log/LogEntry.h"
#include "core/settings/NotificationSink.h"
#include "core/threads/CriticalSection.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class LogView;

// The GUI side of the traffic log. The logger hands it, on whatever thread produced a frame, each
// entry that passes the display filters; the displayer queues it and posts WM_APP+1, and on the GUI
// thread moves the queued entries into the log list (one summary line each, at most 2000 lines)
// and shows the newest or the selected entry's summary and detail in the detail box.
//
// Entries are shared with the logger's history: an entry on display stays readable after the
// history has dropped it.
class LogDisplayer {
public:
    using EntryPtr = std::shared_ptr<const LogEntry>;

    static constexpr std::size_t maxLines = 2000;

    // The view and the sink are the main window's; either may be null (nothing shown, nothing
    // posted).
    LogDisplayer(LogView *view, std::shared_ptr<NotificationSink> sink);
    virtual ~LogDisplayer();

    LogDisplayer(const LogDisplayer &) = delete;
    LogDisplayer &operator=(const LogDisplayer &) = delete;

    // Producer threads (the logger, with its lock held): queue the entry and post WM_APP+1.
    void addEntry(const EntryPtr &entry);

    // GUI thread.
    void addEntryNow(const EntryPtr &entry);
    void drainPending();
    void showSelectedDetail();
    void showDetail(const LogEntry &entry);
    bool setAutoScroll(bool on);
    bool isAutoScroll() const;
    void postAutoScroll(bool on);
    std::string getAutoScrollText() const;
    void clear();

    // The two halves of clear() and of a refill, so that the logger holds its lock only for the
    // quick part. clearQueues empties the shown list and the pending queue (any thread) and hands
    // back what they held, for the caller to let go once its own lock is given back; clearView
    // empties the list and the detail box (GUI thread).
    struct QueuedEntries {
        std::deque<EntryPtr> shown;
        std::deque<EntryPtr> pending;
    };
    QueuedEntries clearQueues();
    void clearView();
    // GUI thread: puts the entries (oldest first, all older than anything queued since the last
    // clearQueues) in front of the shown list and fills the list with their lines in one go. The
    // selection and the detail box are left alone.
    void refill(std::vector<EntryPtr> entries);

    // The entries behind the list, line for line (the front is the oldest line).
    std::size_t getShownCount() const;
    // Entries queued for the list and not yet in it (at most maxLines).
    std::size_t getPendingCount() const;
    EntryPtr getShownEntry(std::size_t index) const;

    static std::string getSummaryText(const LogEntry &entry);
    static std::string getDetailText(const LogEntry &entry);

private:
    void post(uint32_t message, intptr_t wParam, intptr_t lParam);
    // Appends to the shown list (capped) and the pending queue; returns the shown list's size.
    std::size_t enqueue(const EntryPtr &entry);
    void selectLastLine();

    // Guards the auto-scroll flag.
    mutable CriticalSection m_displayerLock;
    bool m_autoScroll = true;
    // Guards the shown list and the pending queue together, so that an entry enters both at once.
    mutable CriticalSection m_queueLock;
    std::deque<EntryPtr> m_shown;
    std::deque<EntryPtr> m_pending;

    LogView *m_view;
    std::shared_ptr<NotificationSink> m_sink;
};
