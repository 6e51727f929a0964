/*
 * Tests LogDisplayer, which sits between the Logger's producer threads and a list view. Producers
 * queue each entry that passes the filters and post WM_LOG_ENTRIES_WAITING. drainPending, the GUI
 * side, then adds summary lines to the view, keeps at most 2000 shown entries aligned with those
 * lines, and with auto-scroll selects the newest line and shows its summary and detail. A refresh
 * refills the list through the filters and posts WM_LOG_AUTO_SCROLL. The tests also check
 * clearing, clicks outside the list, and producers logging while the GUI thread drains and
 * refreshes. The LogFixture base supplies m_logger, m_displayer, m_view, whose lines, selection
 * and detail the tests read, and m_sink, which records posted messages.
 */
#include "core/settings/Messages.h"
#include "support/LogDescriptions.h"
#include "support/Patience.h"

#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace logtest;

namespace {

// Every entry uses this time, so each summary starts with "12:00:00.00".
const DateTimestamp noon(12, 0, 0, 0);

// A distinct good status reply for every number below 65536 (address 1 + the high byte).
DataPacket numbered(int i)
{
    // Worked example: i = 500 gives 500 >> 8 = 1, so address 2, and a last byte of 500 & 0xFF =
    // 244.
    return frame(static_cast<uint8_t>(1 + ((i >> 8) & 0x7F)), 0x23, 0, static_cast<uint8_t>(i));
}

class LogDisplayerTest : public LogFixture {
protected:
    std::vector<std::string> summariesOf(const std::vector<Logger::EntryPtr> &entries)
    {
        // Summary lines as the displayer formats them, in the given order.
        std::vector<std::string> lines;
        for (const auto &e : entries)
            lines.push_back(LogDisplayer::getSummaryText(*e));
        return lines;
    }
    // Summaries of the entries the displayer holds, in order; comparing them with m_view.lines
    // shows whether list and entries are aligned.
    std::vector<std::string> shownSummaries()
    {
        std::vector<Logger::EntryPtr> shown;
        for (size_t i = 0; i < m_displayer.getShownCount(); ++i)
            shown.push_back(m_displayer.getShownEntry(i));
        return summariesOf(shown);
    }
    // The detail pane holds the summary, CRLF, then the detail text.
    std::string memoOf(const LogEntry &entry)
    {
        return LogDisplayer::getSummaryText(entry) + "\r\n" + LogDisplayer::getDetailText(entry);
    }
};

} // namespace

TEST_F(LogDisplayerTest, ProducersQueueAndPostAndTheDrainFillsTheList)
{
    // Two serial entries and one IP entry.
    logSerialTx(frame(5, 0x22, 0, 0));
    logSerialRx(frame(5, 0x23, 0, 0));
    m_logger.logIpTransmitted(DeviceDescription::ip(0, "EMI442", "127.0.0.1:5000", "EMI442", "UNKNOWN"),
                              packetOf({0x22, 0, 0}), noon);
    // Worker side: nothing touches the view; one post per entry with the index of the newest.
    EXPECT_TRUE(m_view.lines.empty());
    // Each queued entry posts once, with wParam being the index of the newest queued entry: 0, 1,
    // 2.
    std::vector<intptr_t> indices;
    for (const auto &m : m_sink->messages())
        if (m.message == WM_LOG_ENTRIES_WAITING)
            indices.push_back(m.wParam);
    EXPECT_EQ(indices, (std::vector<intptr_t>{0, 1, 2}));

    // One drain adds every queued line; the IP line carries its endpoint in brackets after the
    // time.
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines, (std::vector<std::string>{"12:00:00.00 TX [05 22 00 00 27] Status Request",
                                                      "12:00:00.00 RX [05 23 00 00 26] Status Reply",
                                                      "12:00:00.00 [127.0.0.1:5000] TX Status Request"}));
    // Auto-scroll: the newest line is selected and shown.
    EXPECT_EQ(m_view.selected, 2);
    const auto newest = m_displayer.getShownEntry(2);
    EXPECT_EQ(m_view.detail, memoOf(*newest));
    // For this IP entry the detail holds only the hex of its packet, with no Description section.
    EXPECT_EQ(m_view.detail, "12:00:00.00 [127.0.0.1:5000] TX Status Request\r\n\r\nHEX:\r\n\r\n22 00 00");
}

TEST_F(LogDisplayerTest, FilteredEntriesAreNeitherQueuedNorPosted)
{
    // With the TX flag off, the entry still goes into the history but is neither shown, queued nor
    // posted.
    m_logger.storeFlagFilter(LF_TX, false);
    logSerialTx(frame(5, 0x22, 0, 0));
    EXPECT_EQ(m_displayer.getShownCount(), 0u);
    EXPECT_EQ(m_sink->count(WM_LOG_ENTRIES_WAITING), 0u);
    EXPECT_EQ(m_logger.getHistory().size(), 1u);
}

TEST_F(LogDisplayerTest, HdlcLinesNameTheTransponderAndTheMessage)
{
    // 010 is the octal literal 8: the hex dump shows 08 while the summary shows 010. Address 255
    // is shown as BROADCAST.
    m_logger.logHdlcTransmitted({010, 1, 0x20}, noon);
    m_logger.logHdlcReceived({255, 1, 0x48}, noon);
    m_logger.logHdlcInvalid({010, 1, 0x20}, noon);
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines, (std::vector<std::string>{"12:00:00.00 TX TRANSPONDER 010 STATION STATUS REQUEST",
                                                      "12:00:00.00 RX BROADCAST BRIGHT SIGNALS",
                                                      "12:00:00.00 RX INVALID"}));
    // After the drain the detail is the newest, invalid line, which gets the "Invalid Message"
    // description.
    EXPECT_EQ(
        m_view.detail,
        "12:00:00.00 RX INVALID\r\n\r\nHEX:\r\n\r\n08 01 20\r\n\r\nDescription:\r\n\r\nInvalid Message");
    // Clicking row 0 and asking for the selected detail replaces the detail with that entry's
    // text.
    m_view.click(0);
    m_displayer.showSelectedDetail();
    EXPECT_EQ(m_view.detail,
              "12:00:00.00 TX TRANSPONDER 010 STATION STATUS REQUEST\r\n\r\nHEX:\r\n\r\n08 01 20"
              "\r\n\r\nDescription:\r\n\r\nRequest Tranpsonder status\r\n");
}

TEST_F(LogDisplayerTest, WithAutoScrollOffTheUsersLineStays)
{
    for (int i = 0; i < 3; ++i)
        logSerialTx(numbered(i));
    m_displayer.drainPending();
    // setAutoScroll returns the setting it replaces: true here, false when it is switched back on.
    EXPECT_TRUE(m_displayer.setAutoScroll(false));
    EXPECT_EQ(m_displayer.getAutoScrollText(), "Manual");
    m_view.click(0);
    m_displayer.showSelectedDetail();
    const std::string chosen = m_view.detail;
    EXPECT_EQ(chosen, memoOf(*m_displayer.getShownEntry(0)));

    // New lines are added, but the user's selection and detail are kept.
    for (int i = 3; i < 6; ++i)
        logSerialTx(numbered(i));
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines.size(), 6u);
    EXPECT_EQ(m_view.selected, 0);
    EXPECT_EQ(m_view.detail, chosen);

    // Switching it back on jumps to the newest line.
    EXPECT_FALSE(m_displayer.setAutoScroll(true));
    EXPECT_EQ(m_displayer.getAutoScrollText(), "Auto");
    EXPECT_EQ(m_view.selected, 5);
    EXPECT_EQ(m_view.detail, memoOf(*m_displayer.getShownEntry(5)));
}

TEST_F(LogDisplayerTest, ABurstLeavesTheLast2000LinesAlignedWithTheShownEntries)
{
    // 2500 entries are logged without a drain: the shown entries and the pending queue are both
    // capped at 2000.
    for (int i = 0; i < 2500; ++i)
        logSerialTx(numbered(i));
    EXPECT_EQ(m_displayer.getShownCount(), 2000u);
    // However far the list is behind, no more waits for it than it can show.
    EXPECT_EQ(m_displayer.getPendingCount(), 2000u);
    m_displayer.drainPending();
    ASSERT_EQ(m_view.lines.size(), 2000u);
    EXPECT_EQ(m_view.lines, shownSummaries());
    // The oldest kept line is entry 500, since 2500 - 2000 = 500.
    EXPECT_EQ(m_view.lines.front(),
              LogDisplayer::getSummaryText(LogEntry(0, 1, ltRS485, 0, "EMI442", numbered(500), noon, "EMI442",
                                                    0, false, false, false, false, nmcs2Describer())));
    // Two drains of a thousand each end the same way.
    for (int i = 2500; i < 3500; ++i)
        logSerialTx(numbered(i));
    // 1000 more entries push out the oldest 1000; the list stays at 2000 and the newest line,
    // 1999, is selected.
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines.size(), 2000u);
    EXPECT_EQ(m_view.lines, shownSummaries());
    EXPECT_EQ(m_view.selected, 1999);
}

TEST_F(LogDisplayerTest, ALineWhoseEntryLeftTheHistoryStillShowsItsDetail)
{
    // Only Sets are shown: one entry in twenty.
    m_logger.setAllFilters(true);
    for (int code : {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x2C, 0x30, 0x31})
        m_logger.storeControlFieldFilter(code, false);
    // 2100 steps give 2100 / 20 = 105 Sets, addressed 1 + i / 20, that is 1 to 105.
    for (int i = 0; i < 2100; ++i) {
        if (i % 20 == 0)
            logSerialTx(frame(static_cast<uint8_t>(1 + i / 20), 0x20, 0, 0x25));
        else
            logSerialRx(numbered(i));
    }
    m_displayer.drainPending();
    ASSERT_EQ(m_view.lines.size(), 105u);
    const auto first = m_displayer.getShownEntry(0);
    // The oldest shown Set is no longer in the logger's history, yet the displayer still holds the
    // entry.
    for (const auto &kept : m_logger.getHistory())
        ASSERT_NE(kept, first);
    m_view.click(0);
    m_displayer.showSelectedDetail();
    EXPECT_EQ(m_view.detail, memoOf(*first));
    // The first Set's line, address 01, is still readable in the detail.
    EXPECT_NE(m_view.detail.find("[01 20 00 25 04] Set"), std::string::npos) << m_view.detail;
}

TEST_F(LogDisplayerTest, AClickOutsideTheEntriesDoesNothing)
{
    logSerialTx(numbered(1));
    m_displayer.drainPending();
    m_view.detail = "unchanged";
    // Row -1 means no selection and row 1 is past the single line; neither changes the detail.
    m_view.click(-1);
    m_displayer.showSelectedDetail();
    EXPECT_EQ(m_view.detail, "unchanged");
    m_view.click(1);
    m_displayer.showSelectedDetail();
    EXPECT_EQ(m_view.detail, "unchanged");
}

TEST_F(LogDisplayerTest, RefreshRefillsThroughTheFiltersAndHasAutoScrollRestored)
{
    // Ten Status Requests (0x22) interleaved with ten numbered replies.
    for (int i = 0; i < 10; ++i) {
        logSerialTx(frame(5, 0x22, 0, 0));
        logSerialRx(numbered(i));
    }
    m_displayer.drainPending();
    m_sink->clear();

    // Unlike storeControlFieldFilter, setControlFieldFilter refills the list at once: no drain is
    // needed for the 10 requests to disappear.
    m_logger.setControlFieldFilter(0x22, false);
    EXPECT_EQ(m_view.lines.size(), 10u);
    for (const auto &line : m_view.lines)
        EXPECT_NE(line.find("Status Reply"), std::string::npos) << line;
    EXPECT_EQ(m_view.lines, shownSummaries());
    // The refill selects nothing and clears the detail; the main window restores auto-scroll.
    EXPECT_EQ(m_view.selected, -1);
    EXPECT_EQ(m_view.detail, "");
    EXPECT_FALSE(m_displayer.isAutoScroll());
    const auto messages = m_sink->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_LOG_AUTO_SCROLL);
    EXPECT_EQ(messages[0].wParam, 1);
    // The test acts as the main window and applies the requested setting, which jumps to the last
    // of the 10 lines.
    m_displayer.setAutoScroll(messages[0].wParam != 0);
    EXPECT_EQ(m_view.selected, 9);
    EXPECT_EQ(m_view.detail, memoOf(*m_displayer.getShownEntry(9)));

    // A refresh while auto-scroll is off asks for it to stay off.
    m_displayer.setAutoScroll(false);
    m_sink->clear();
    m_logger.refreshDisplay();
    ASSERT_EQ(m_sink->messages().size(), 1u);
    // Auto-scroll was off, so the request carries wParam 0.
    EXPECT_EQ(m_sink->messages()[0].wParam, 0);
}

TEST_F(LogDisplayerTest, ClearLogsEmptiesHistoryListDetailAndQueues)
{
    for (int i = 0; i < 5; ++i)
        logSerialTx(numbered(i));
    m_displayer.drainPending();
    // One entry is still queued when the history is cleared; the later drain shows that the queue
    // was emptied too.
    logSerialTx(numbered(5)); // still queued
    m_logger.clearHistory();
    EXPECT_TRUE(m_logger.getHistory().empty());
    EXPECT_EQ(m_displayer.getShownCount(), 0u);
    EXPECT_TRUE(m_view.lines.empty());
    EXPECT_EQ(m_view.detail, "");
    m_displayer.drainPending();
    EXPECT_TRUE(m_view.lines.empty());
}

TEST_F(LogDisplayerTest, ProducersKeepLoggingWhileARefreshFillsTheList)
{
    // Fills the list to its 2000-line cap before the refresh.
    for (int i = 0; i < 2000; ++i)
        logSerialTx(numbered(i));
    m_displayer.drainPending();

    std::atomic<int> produced{0};
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (int i = 2000; !stop; ++i) {
            logSerialRx(numbered(i));
            ++produced;
        }
    });
    // Wait until the producer is really logging, so the refresh overlaps it.
    while (produced < 10)
        std::this_thread::yield();

    // Hold the GUI side in the middle of the refill until the producer has logged 50 more entries;
    // had the refill kept the logger's lock, the producer could not move and this would time out.
    bool progressed = false;
    // The result is recorded rather than asserted here so that the hook always returns and the
    // refresh can finish; the wait ends at patientWaitMs in any case.
    m_view.beforeAddLines = [&](size_t) {
        const int start = produced;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
        while (produced < start + 50 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        progressed = produced >= start + 50;
    };
    m_logger.refreshDisplay();
    // Cleared before the later drain so that adding lines there does not wait.
    m_view.beforeAddLines = nullptr;
    stop = true;
    producer.join();
    EXPECT_TRUE(progressed);

    // Entries logged during the refresh come after the refilled ones: the list ends up as the
    // history, line for line.
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines, summariesOf(m_logger.getHistory()));
    EXPECT_EQ(m_view.lines, shownSummaries());
}

TEST_F(LogDisplayerTest, SeveralProducersWithDrainsAndRefreshesKeepListAndHistoryInStep)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> producers;
    // Two producers log serial replies from separate number ranges (t * 20000 onward); the third
    // logs HDLC received messages.
    for (int t = 0; t < 3; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                if (t == 2)
                    m_logger.logHdlcReceived({static_cast<uint8_t>(i), 1, 0x21}, noon);
                else
                    logSerialRx(numbered(t * 20000 + i % 20000));
            }
        });
    // The GUI thread: drains as its messages arrive, refreshes now and then, switches a filter.
    for (int round = 0; round < 40; ++round) {
        m_displayer.drainPending();
        if (round % 5 == 0)
            m_logger.refreshDisplay();
        // Halfway through, the TPR flag filter is switched off while the producers keep logging.
        if (round == 20)
            m_logger.setFlagFilter(LF_TPR, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (auto &p : producers)
        p.join();
    // After the producers stop, one last drain must leave the lines matching the shown entries.
    m_displayer.drainPending();
    EXPECT_EQ(m_view.lines, shownSummaries());
    // A final refresh must give exactly the history entries that pass the filters, in history
    // order.
    m_logger.refreshDisplay();
    std::vector<Logger::EntryPtr> expected;
    for (const auto &entry : m_logger.getHistory())
        if (m_logger.passesFilters(*entry))
            expected.push_back(entry);
    EXPECT_EQ(m_view.lines, summariesOf(expected));
}
