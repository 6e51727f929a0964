/*
 * Feeds traffic-log entries to a list view, keeping two queues under one lock: m_shown mirrors the
 * view's lines by position, and m_pending holds entries not yet added to the view. addEntry()
 * queues an entry and posts a message, so that the view's thread calls drainPending().
 * drainPending() formats the waiting entries into summary lines, trims the view to maxLines and,
 * with auto-scroll on, selects and details the newest. refill() rebuilds the view from a given
 * list, and clear() empties both queues and the view.
 */
#include "core/log/LogDisplayer.h"

#include "core/log/LogEntryText.h"
#include "core/log/LogView.h"
#include "core/settings/Messages.h"
#include "core/threads/Lock.h"

#include <iterator>

LogDisplayer::LogDisplayer(LogView *view, std::shared_ptr<NotificationSink> sink)
    : m_view(view), m_sink(std::move(sink))
{
}

LogDisplayer::~LogDisplayer() = default;

void LogDisplayer::post(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    // With no sink the message is dropped; the entry still waits in the queue.
    if (m_sink)
        m_sink->post(message, wParam, lParam);
}

std::size_t LogDisplayer::getPendingCount() const
{
    Lock lock(m_queueLock);
    return m_pending.size();
}

std::size_t LogDisplayer::enqueue(const EntryPtr &entry)
{
    Lock lock(m_queueLock);
    m_shown.push_back(entry);
    m_pending.push_back(entry);
    // Both queues are capped at maxLines from the front, so the oldest entry goes first.
    if (m_shown.size() > maxLines)
        m_shown.pop_front();
    // Lines beyond the last 2000 would only be added to be deleted again: however fast a peer
    // sends, what waits for the list stays within that.
    if (m_pending.size() > maxLines)
        m_pending.pop_front();
    // The new length of m_shown, which addEntry() turns into the new line's index.
    return m_shown.size();
}

void LogDisplayer::addEntry(const EntryPtr &entry)
{
    if (!entry)
        return;
    const std::size_t count = enqueue(entry);
    // count - 1 is the position of the entry just queued in m_shown; the first entry posts 0.
    post(WM_LOG_ENTRIES_WAITING, static_cast<intptr_t>(count) - 1, 0);
}

void LogDisplayer::addEntryNow(const EntryPtr &entry)
{
    if (!entry)
        return;
    enqueue(entry);
    // Drained at once on the calling thread instead of through a posted message.
    drainPending();
}

void LogDisplayer::drainPending()
{
    std::deque<EntryPtr> items;
    {
        Lock lock(m_queueLock);
        // Swapped out under the lock, so formatting and the view calls run without it and
        // producers are not held up.
        items.swap(m_pending);
    }
    if (items.empty() || m_view == nullptr)
        return;

    // Lines beyond the last 2000 would be added only to be deleted again.
    const std::size_t skip = items.size() > maxLines ? items.size() - maxLines : 0;
    std::vector<std::string> lines;
    lines.reserve(items.size() - skip);
    for (std::size_t i = skip; i < items.size(); ++i)
        lines.push_back(getSummaryText(*items[i]));
    m_view->addLines(lines);
    // The view may already hold lines, so the total is trimmed again after adding.
    const int excess = m_view->getLineCount() - static_cast<int>(maxLines);
    if (excess > 0)
        m_view->deleteFirstLines(excess);

    // Only the newest line is left selected and shown, so it is the only one formatted in full.
    if (isAutoScroll()) {
        selectLastLine();
        showDetail(*items.back());
    }
}

void LogDisplayer::selectLastLine()
{
    if (m_view)
        m_view->setSelectedIndex(m_view->getLineCount() - 1);
}

void LogDisplayer::showSelectedDetail()
{
    if (m_view == nullptr)
        return;
    const int index = m_view->getSelectedIndex();
    // With no selection (a negative index) nothing is shown.
    if (index < 0)
        return;
    EntryPtr entry;
    {
        Lock lock(m_queueLock);
        // An index beyond m_shown shows nothing.
        if (static_cast<std::size_t>(index) >= m_shown.size())
            return;
        entry = m_shown[static_cast<std::size_t>(index)];
    }
    showDetail(*entry);
}

void LogDisplayer::showDetail(const LogEntry &entry)
{
    if (m_view)
        m_view->setDetailText(getSummaryText(entry) + "\r\n" + getDetailText(entry));
}

bool LogDisplayer::setAutoScroll(bool on)
{
    bool old;
    {
        Lock lock(m_displayerLock);
        old = m_autoScroll;
        m_autoScroll = on;
    }
    // Turning auto-scroll on jumps to the last line at once; turning it off leaves the selection
    // as it is. The previous setting is returned.
    if (on) {
        selectLastLine();
        showSelectedDetail();
    }
    return old;
}

bool LogDisplayer::isAutoScroll() const
{
    Lock lock(m_displayerLock);
    return m_autoScroll;
}

void LogDisplayer::postAutoScroll(bool on)
{
    // Posted rather than set, so the change is applied where the message is handled.
    post(WM_LOG_AUTO_SCROLL, on ? 1 : 0, 0);
}

std::string LogDisplayer::getAutoScrollText() const
{
    return isAutoScroll() ? "Auto" : "Manual";
}

void LogDisplayer::clear()
{
    clearQueues();
    clearView();
}

LogDisplayer::QueuedEntries LogDisplayer::clearQueues()
{
    // Both queues are taken out under the lock and returned, so their entries are released by the
    // caller after the lock is gone.
    QueuedEntries taken;
    Lock lock(m_queueLock);
    taken.shown.swap(m_shown);
    taken.pending.swap(m_pending);
    return taken;
}

void LogDisplayer::clearView()
{
    if (m_view == nullptr)
        return;
    m_view->clearLines();
    m_view->clearDetail();
}

void LogDisplayer::refill(std::vector<EntryPtr> entries)
{
    // Formatted while this call still holds its own references.
    std::vector<std::string> lines;
    if (m_view) {
        lines.reserve(entries.size());
        for (const EntryPtr &entry : entries)
            lines.push_back(getSummaryText(*entry));
    }
    std::size_t first = 0;
    {
        Lock lock(m_queueLock);
        // Entries queued since the list was emptied are newer and stay behind the refilled ones;
        // beyond 2000 in all, the oldest go.
        const std::size_t total = entries.size() + m_shown.size();
        // Example with maxLines 2000: 1500 entries and 800 already shown make 2300, so 300 go, all
        // from the front of entries, and no shown ones. With 100 entries and 2000 shown, all 100
        // entries are dropped and m_shown is unchanged.
        std::size_t drop = total > maxLines ? total - maxLines : 0;
        first = drop < entries.size() ? drop : entries.size();
        drop -= first;
        m_shown.erase(m_shown.begin(), m_shown.begin() + static_cast<std::ptrdiff_t>(drop));
        // Moved, not copied: a copy would touch every entry's count under the lock producers take.
        m_shown.insert(m_shown.begin(),
                       std::make_move_iterator(entries.begin() + static_cast<std::ptrdiff_t>(first)),
                       std::make_move_iterator(entries.end()));
    }
    if (m_view == nullptr)
        return;
    // The lines of the entries cut above are dropped too, keeping the view's lines aligned with
    // the refilled front of m_shown.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
    clearView();
    m_view->addLines(lines);
}

std::size_t LogDisplayer::getShownCount() const
{
    Lock lock(m_queueLock);
    return m_shown.size();
}

LogDisplayer::EntryPtr LogDisplayer::getShownEntry(std::size_t index) const
{
    Lock lock(m_queueLock);
    return index < m_shown.size() ? m_shown[index] : EntryPtr();
}

std::string LogDisplayer::getSummaryText(const LogEntry &entry)
{
    const LinkType link = entry.getLinkType();
    // RS485 line: time, direction, the frame in hex in brackets, then the fault remarks. IP lines
    // show the address instead of the frame; RS232 entries have no summary.
    if (link == ltRS485) {
        const FrameReading &checks = entry.getReading();
        return entry.getTimestamp().getTimeText() + " " + LogEntryText::directionText(entry) + " [" +
               entry.getPacket().toHexText() + "]" + LogEntryText::faultSuffix(entry, checks);
    }
    if (link == ltIP) {
        const FrameReading &checks = entry.getReading();
        return entry.getTimestamp().getTimeText() + " [" + entry.getIpAddress() + "] " +
               LogEntryText::directionText(entry) + LogEntryText::faultSuffix(entry, checks);
    }
    if (link == ltRS232HDLC)
        return LogEntryText::hdlcLine(entry);
    return std::string();
}

std::string LogDisplayer::getDetailText(const LogEntry &entry)
{
    const LinkType link = entry.getLinkType();
    // RS485 detail is the description alone, with the entry's aspect remark passed through.
    if (link == ltRS485)
        return entry.describe(entry.isAspectNotAsSet());
    if (link == ltIP) {
        // IP detail: the packet in hex, then a Description section only when the describer gave
        // text.
        std::string text = "\r\nHEX:\r\n\r\n" + entry.getPacket().toHexText();
        const std::string description = entry.describe(entry.isAspectNotAsSet());
        if (!description.empty())
            text += "\r\n\r\nDescription:\r\n" + description;
        return text;
    }
    if (link == ltRS232HDLC) {
        // An HDLC frame that failed its check shows "Invalid Message" instead of a description; a
        // valid one is described without the aspect-not-as-set remark.
        return "\r\nHEX:\r\n\r\n" + LogEntryText::rawBytesHex(entry) + "\r\n\r\nDescription:\r\n" +
               (entry.isValid() ? entry.describe(false) : std::string("\r\nInvalid Message"));
    }
    return std::string();
}
