/*
 * Tests the EventListManager singleton. It covers global event ids, refusal of bad modes and null
 * events, the 100-event cap per mode list, per-mode reads, sub-event numbering and cap, state and
 * time texts, and shared use from two threads. The fixture installs a RecordingSink through
 * Signaller before getting the store, so each window message the store posts is recorded and can
 * be checked in order with its wParam and lParam. TearDown destroys the store, detaches the sink
 * and destroys the Signaller, so the next test starts with id 0 and no recorded messages.
 */
#include "core/events/EventListManager.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"

#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class EventStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink is set before the store is taken so that posts from the very first add are
        // recorded.
        Signaller::setSink(m_sink);
        m_store = EventListManager::getInstance();
    }
    void TearDown() override
    {
        // The store goes first, while the sink is still attached, then the Signaller itself.
        EventListManager::destroyInstance();
        Signaller::setSink(nullptr);
        Signaller::destroyInstance();
    }

    static std::shared_ptr<EventLog> makeEvent(int mode, const std::string &description = "event")
    {
        // 340 milliseconds show as hundredths: "10:11:12.34" in StateTextsAndTime.
        return std::make_shared<EventLog>(mode, description, DateTimestamp(10, 11, 12, 340), EVENT_IN_PROGRESS,
                                          "info", 0);
    }
    static SubEventLog makeSubEvent(const std::string &description = "detail")
    {
        // 40 milliseconds show as ".04" in the time text.
        return SubEventLog(description, DateTimestamp(1, 2, 3, 40), EVENT_OK, "", 50);
    }

    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    EventListManager *m_store = nullptr;
};

TEST_F(EventStoreTest, IdsCountFromZeroAndStartAgainAfterAClear)
{
    // Ids are shared by all modes: mode 0 gets 0 and the next event, in mode 5, gets 1.
    EXPECT_EQ(m_store->addEvent(0, makeEvent(0)), 0u);
    EXPECT_EQ(m_store->addEvent(5, makeEvent(5)), 1u);
    auto event = m_store->findEvent(1);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->getId(), 1u);
    EXPECT_EQ(event->getType(), 5);

    const auto messages = m_sink->messages();
    ASSERT_EQ(messages.size(), 2u);
    // Each stored event posts WM_EVENT_ADDED with its id in wParam.
    EXPECT_EQ(messages[0].message, WM_EVENT_ADDED);
    EXPECT_EQ(messages[0].wParam, 0);
    EXPECT_EQ(messages[1].wParam, 1);

    m_sink->clear();
    // A clear empties every list and resets the counter without posting, so the next event, in any
    // mode, is id 0 again.
    m_store->clear();
    EXPECT_TRUE(m_sink->messages().empty()) << "a clear posts nothing";
    EXPECT_EQ(m_store->findEvent(0), nullptr);
    EXPECT_EQ(m_store->getEventCount(0) + m_store->getEventCount(5), 0u);
    EXPECT_EQ(m_store->addEvent(2, makeEvent(2)), 0u);
}

TEST_F(EventStoreTest, RefusedEventsGetAnIdThatNoEventCanHave)
{
    auto outOfRange = makeEvent(13);
    // A mode past the last list, a negative mode and a null event all return invalidEventId, post
    // nothing and store nothing.
    EXPECT_EQ(m_store->addEvent(13, outOfRange), EventListManager::invalidEventId);
    EXPECT_EQ(m_store->addEvent(-1, makeEvent(0)), EventListManager::invalidEventId);
    EXPECT_EQ(m_store->addEvent(0, nullptr), EventListManager::invalidEventId);
    EXPECT_TRUE(m_sink->messages().empty());
    EXPECT_EQ(m_store->getEventCount(13), 0u);

    // Nothing was used up: the first stored event is still id 0, and the refused id finds nothing.
    EXPECT_EQ(m_store->addEvent(0, makeEvent(0)), 0u);
    EXPECT_EQ(m_store->findEvent(EventListManager::invalidEventId), nullptr);
    // The refused event is not in the store, and the caller's object is left as it was.
    EXPECT_NE(m_store->findEvent(0), outOfRange);
    EXPECT_EQ(outOfRange->getDescription(), "event") << "the refused event stays whole with its caller";
}

TEST_F(EventStoreTest, FullListDropsItsOldestAndTellsTheWindowFirst)
{
    // The mode 4 event takes id 0, so the 100 mode 3 events get ids 1 to 100 and fill that list.
    m_store->addEvent(4, makeEvent(4, "other mode"));
    for (int i = 0; i < 100; ++i)
        m_store->addEvent(3, makeEvent(3, std::string("e").append(std::to_string(i))));
    auto oldest = m_store->findEvent(1);
    ASSERT_TRUE(oldest);
    m_sink->clear();

    // The 101st mode 3 event drops id 1. WM_EVENT_REMOVED for 1 is posted before WM_EVENT_ADDED
    // for 101, so the window removes before it adds.
    EXPECT_EQ(m_store->addEvent(3, makeEvent(3, "newest")), 101u);
    const auto messages = m_sink->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_EVENT_REMOVED);
    EXPECT_EQ(messages[0].wParam, 1);
    EXPECT_EQ(messages[1].message, WM_EVENT_ADDED);
    EXPECT_EQ(messages[1].wParam, 101);

    // Only the full list lost an entry; the mode 4 list is untouched.
    EXPECT_EQ(m_store->getEventCount(3), 100u);
    EXPECT_EQ(m_store->getEventCount(4), 1u);
    EXPECT_EQ(m_store->findEvent(1), nullptr);
    // Index 0 is now e1 (id 2) and index 99 is the newest.
    EXPECT_EQ(m_store->getEvent(3, 0)->getDescription(), "e1");
    EXPECT_EQ(m_store->getEvent(3, 99)->getDescription(), "newest");

    // Whoever still holds the dropped event can go on using it.
    EXPECT_EQ(oldest->getDescription(), "e0");
    // Changing the dropped event through a held shared_ptr still works, even though the store no
    // longer has it.
    oldest->setState(EVENT_ERROR);
    oldest->addSubEvent(makeSubEvent());

    m_sink->clear();
    // An update for an id that is no longer stored posts nothing; one for a stored id posts
    // exactly one message.
    m_store->notifyEventUpdated(1);
    EXPECT_EQ(m_sink->count(WM_EVENT_UPDATED), 0u);
    m_store->notifyEventUpdated(101);
    EXPECT_EQ(m_sink->count(WM_EVENT_UPDATED), 1u);

    uint64_t total = 0;
    // Mode 13 is included and holds nothing, so the total is 100 in mode 3 plus 1 in mode 4.
    for (int mode = 0; mode <= 13; ++mode)
        total += m_store->getEventCount(mode);
    EXPECT_EQ(total, 101u);
}

TEST_F(EventStoreTest, EventsAreReadFromTheListOfTheModeAsked)
{
    m_store->addEvent(8, makeEvent(8, "eight"));
    m_store->addEvent(9, makeEvent(9, "nine"));
    ASSERT_EQ(m_store->getEventCount(8), 1u);
    EXPECT_EQ(m_store->getEvent(8, 0)->getDescription(), "eight");
    // An index past the count, or a mode with no list, gives null instead of failing.
    EXPECT_EQ(m_store->getEvent(8, 1), nullptr);
    EXPECT_EQ(m_store->getEvent(13, 0), nullptr);
}

TEST_F(EventStoreTest, SubEventsAreCopiedNumberedAndCapped)
{
    const uint64_t id = m_store->addEvent(1, makeEvent(1));
    auto event = m_store->findEvent(id);
    ASSERT_TRUE(event);
    // Sub-event messages must carry the first event's id, not the newest one.
    m_store->addEvent(1, makeEvent(1)); // the event is no longer the newest: ids must not get mixed up

    SubEventLog mine = makeSubEvent("first");
    // addSubEvent returns the new index and stores a copy, so changing mine later does not reach
    // the stored sub-event.
    EXPECT_EQ(event->addSubEvent(mine), 0);
    mine.setDescription("changed by the caller");
    EXPECT_EQ(event->getSubEvent(0)->getDescription(), "first");

    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(event->addSubEvent(makeSubEvent(std::string("s").append(std::to_string(i)))), i);
    auto firstHeld = event->getSubEvent(0);
    m_sink->clear();

    // The 101st sub-event gets index 100 and drops index 0. REMOVED (wParam event id, lParam 0) is
    // posted before ADDED (lParam 100).
    EXPECT_EQ(event->addSubEvent(makeSubEvent("last")), 100);
    const auto messages = m_sink->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_SUBEVENT_REMOVED);
    EXPECT_EQ(messages[0].wParam, static_cast<intptr_t>(id));
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(messages[1].message, WM_SUBEVENT_ADDED);
    EXPECT_EQ(messages[1].wParam, static_cast<intptr_t>(id));
    EXPECT_EQ(messages[1].lParam, 100);

    EXPECT_EQ(event->getSubEventCount(), 100u);
    // getSubEvent looks up by sub-event index, so 0 is gone. getSubEventAt goes by position:
    // position 0 now holds index 1, position 99 holds "last", and 100 is past the end.
    EXPECT_EQ(event->getSubEvent(0), nullptr);
    EXPECT_EQ(event->getSubEventAt(0)->getIndex(), 1);
    EXPECT_EQ(event->getSubEventAt(99)->getDescription(), "last");
    EXPECT_EQ(event->getSubEventAt(100), nullptr);
    EXPECT_EQ(firstHeld->getDescription(), "first") << "a dropped sub-event stays valid for its holder";
}

TEST_F(EventStoreTest, StateTextsAndTime)
{
    // States 0 to 4 have their own texts; 7 and -1 fall back to "OK" for both events and
    // sub-events.
    const std::pair<int, const char *> states[] = {{0, "Information"}, {1, "In Progress"}, {2, "OK"},
                                                   {3, "Error"},       {4, "Warning"},     {7, "OK"},
                                                   {-1, "OK"}};
    auto event = makeEvent(0);
    SubEventLog sub = makeSubEvent();
    for (const auto &[state, text] : states) {
        event->setState(state);
        sub.setState(state);
        EXPECT_EQ(event->getStateText(), text);
        EXPECT_EQ(sub.getStateText(), text);
    }
    EXPECT_EQ(event->getTimeText(), "10:11:12.34");
    EXPECT_EQ(sub.getTimeText(), "01:02:03.04");
    event->setProgress(75);
    event->setAdditionalInfo("more");
    EXPECT_EQ(event->getProgress(), 75);
    EXPECT_EQ(event->getAdditionalInfo(), "more");
}

// The script thread adds and changes events while the GUI thread reads them and clears the store.
TEST_F(EventStoreTest, ScriptAndWindowThreadsShareTheStoreSafely)
{
    // The script thread adds 400 events over modes 0 to 2 and changes each one. The window thread
    // reads all of them, clears every 25th round, and runs at least 10 rounds and until the script
    // thread is done.
    std::atomic<bool> done{false};
    std::thread script([&] {
        for (int i = 0; i < 400; ++i) {
            const uint64_t id = m_store->addEvent(i % 3, makeEvent(i % 3, "script"));
            // A clear from the window thread can remove the event between add and find, so each
            // lookup is null-checked.
            if (auto event = m_store->findEvent(id)) {
                event->setDescription("updated " + std::to_string(i));
                const int index = event->addSubEvent(makeSubEvent());
                if (auto sub = event->getSubEvent(index))
                    sub->setProgress(i);
                m_store->notifyEventUpdated(id);
            }
        }
        done = true;
    });
    std::thread window([&] {
        int rounds = 0;
        while (!done || rounds < 10) {
            ++rounds;
            for (int mode = 0; mode < 3; ++mode) {
                // A clear can also land between reading the count and the get, so a read within
                // the old count can return null.
                const uint64_t count = m_store->getEventCount(mode);
                for (uint64_t n = 0; n < count; ++n) {
                    if (auto event = m_store->getEvent(mode, n)) {
                        (void)event->getDescription();
                        for (size_t s = 0; s < event->getSubEventCount(); ++s)
                            if (auto sub = event->getSubEventAt(s))
                                (void)sub->getProgress();
                    }
                }
            }
            if (rounds % 25 == 0)
                m_store->clear();
        }
    });
    script.join();
    window.join();
    // Beyond this one check, the test passes as long as neither thread crashes nor hangs on the
    // shared store.
    EXPECT_GT(m_sink->count(WM_EVENT_ADDED), 0u);
}

} // namespace
