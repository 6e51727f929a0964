/*
 * Runs event statements through the script harness in serial script mode and reads the event store
 * back as text. EventHarness destroys the event store singleton when it is made and when it goes,
 * so each harness starts with an empty store. events() flattens every event and then its
 * sub-events, indented by two spaces, in store order. The tests cover field values and updates,
 * the runtime errors raised when no event or sub-event exists, unknown states as syntax errors,
 * the store's cap, and a store cleared between scripts.
 */
#include "ScriptHarness.h"

#include "core/events/EventListManager.h"

#include <gtest/gtest.h>

namespace {

// The store keeps a separate list for each mode, and all reads here use the serial script mode's
// list.
constexpr int mode = Parser::SerialScriptMode;

// An event or sub-event as "description|state|information|progress".
template <class Entry> std::string fields(const Entry &entry)
{
    // As the cases show, a statement without information leaves the third field empty, and one
    // without progress reads back as -1.
    return entry.getDescription() + "|" + entry.getStateText() + "|" + entry.getAdditionalInfo() + "|" +
           std::to_string(entry.getProgress());
}

struct EventHarness : ScriptHarness {
    EventHarness() { EventListManager::destroyInstance(); }
    ~EventHarness() { EventListManager::destroyInstance(); }
    std::vector<std::string> events()
    {
        std::vector<std::string> texts;
        const EventListManager &store = *EventListManager::getInstance();
        for (std::size_t n = 0; n < store.getEventCount(mode); ++n) {
            const auto event = store.getEvent(mode, n);
            texts.push_back(fields(*event));
            for (std::size_t k = 0; k < event->getSubEventCount(); ++k)
                texts.push_back("  " + fields(*event->getSubEventAt(k)));
        }
        return texts;
    }
};

TEST(EventStatements, CreateAndChangeTheLatestEventAndDetail)
{
    struct Case {
        const char *name;
        std::vector<std::string> script;
        std::vector<std::string> after;
    };
    // In "every field", @A is 7, so "E@A" becomes E7, "i@A" becomes i7 and @A * 2 becomes 14. An
    // update given only description and state clears the earlier information "x" and progress 3.
    // In the last case the detail-state error ends the script, so "never" is not added.
    const Case cases[] = {
        {"description and state only", {"ADDEVENT \"E\", EVENTINPROGRESS"}, {"E|In Progress||-1"}},
        {"a progress without information", {"ADDEVENT \"E\", EVENTINPROGRESS, 50"}, {"E|In Progress||50"}},
        {"every field, texts expanded",
         {"@A := 7", "ADDEVENT \"E@A\", EVENTWARNING, \"i@A\", @A * 2"},
         {"E7|Warning|i7|14"}},
        {"state changes",
         {"ADDEVENT \"E\", EVENTINFO", "ADDEVENTDETAIL \"D\", EVENTINPROGRESS, \"d\", 1",
          "EVENTSTATE EVENTOK", "EVENTDETAILSTATE EVENTERROR"},
         {"E|OK||-1", "  D|Error|d|1"}},
        {"updates replace every field",
         {"ADDEVENT \"E\", EVENTINFO, \"x\", 3", "ADDEVENTDETAIL \"D\", EVENTINFO, \"y\", 4", "@B := 9",
          "UPDATEEVENT \"U@B\", EVENTOK", "UPDATEEVENTDETAIL \"V\", EVENTWARNING, 80"},
         {"U9|OK||-1", "  V|Warning||80"}},
        {"the detail goes to the latest event",
         {"ADDEVENT \"A\", EVENTINFO", "ADDEVENT \"B\", EVENTINFO", "ADDEVENTDETAIL \"D\", EVENTOK"},
         {"A|Information||-1", "B|Information||-1", "  D|OK||-1"}},
        {"a detail state before any detail",
         {"ADDEVENT \"E\", EVENTINFO", "EVENTDETAILSTATE EVENTERROR", "ADDEVENT \"never\", EVENTINFO"},
         {"E|Information||-1"}},
    };
    for (const Case &c : cases) {
        // A fresh harness for each case, so events from an earlier case never show up.
        EventHarness harness;
        ASSERT_TRUE(harness.open(c.script)) << c.name;
        ASSERT_TRUE(harness.runToEnd()) << c.name;
        EXPECT_EQ(harness.events(), c.after) << c.name;
    }
}

TEST(EventStatements, FailuresNameTheMissingEntry)
{
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"EVENTSTATE EVENTOK"}, "0 (132) event not found"},
        {{"UPDATEEVENT \"x\", EVENTOK"}, "0 (132) event not found"},
        {{"ADDEVENTDETAIL \"x\", EVENTOK"}, "0 (132) event not found"},
        {{"ADDEVENT \"E\", EVENTINFO", "EVENTDETAILSTATE EVENTERROR"}, "1 (133) sub event not found"},
        {{"ADDEVENT \"E\", EVENTINFO", "UPDATEEVENTDETAIL \"x\", EVENTOK"}, "1 (133) sub event not found"},
    };
    for (const auto &[script, error] : cases) {
        EventHarness harness;
        ASSERT_TRUE(harness.open(script));
        ASSERT_TRUE(harness.runToEnd());
        EXPECT_EQ(harness.runtimeErrors(), (std::vector<std::string>{error})) << script.back();
    }
}

TEST(EventStatements, AnUnknownStateIsASyntaxError)
{
    EventHarness harness;
    // An unknown state makes open itself fail, before anything runs.
    EXPECT_FALSE(harness.open({"EVENTSTATE NOTASTATE"}));
    EXPECT_EQ(harness.syntaxErrors(), (std::vector<std::string>{"0 (207) unknown event state"}));
}

// The store keeps 100 events per mode: the 101st drops the oldest, and the script's current event
// is still found. An event the store dropped is not.
TEST(EventStatements, TheStoreCapsHoldAndTheCurrentEventFollowsThem)
{
    EventHarness harness;
    // Traced: @A runs from 0 to 100, adding E0 to E100, which is 101 events. The store drops E0,
    // so E1 is first and E100 last. EVENTSTATE reaches E100 after the drop. The details D0 to D100
    // go the same way, with D0 dropped.
    ASSERT_TRUE(harness.open({"FASTSEQ 1", "LABEL again", "ADDEVENT \"E@A\", EVENTINFO", "@A := @A + 1",
                              "IF @A < 101 THEN again", "EVENTSTATE EVENTOK", "LABEL detail",
                              "ADDEVENTDETAIL \"D@B\", EVENTINFO", "@B := @B + 1", "IF @B < 101 THEN detail",
                              "EVENTDETAILSTATE EVENTWARNING"}));
    ASSERT_TRUE(harness.runToEnd(20000));
    EXPECT_TRUE(harness.runtimeErrors().empty());
    const EventListManager &store = *EventListManager::getInstance();
    ASSERT_EQ(store.getEventCount(mode), EventListManager::maxEventsPerMode);
    EXPECT_EQ(store.getEvent(mode, 0)->getDescription(), "E1");
    const auto last = store.getEvent(mode, EventListManager::maxEventsPerMode - 1);
    EXPECT_EQ(fields(*last), "E100|OK||-1");
    ASSERT_EQ(last->getSubEventCount(), EventLog::maxSubEvents);
    EXPECT_EQ(last->getSubEventAt(0)->getDescription(), "D1");
    EXPECT_EQ(fields(*last->getSubEventAt(EventLog::maxSubEvents - 1)), "D100|Warning||-1");
    // Each overflow removes exactly one entry and posts one removal message.
    EXPECT_EQ(harness.sink->count(WM_EVENT_REMOVED), 1u);
    EXPECT_EQ(harness.sink->count(WM_SUBEVENT_REMOVED), 1u);
    EXPECT_GE(harness.sink->count(WM_SUBEVENT_UPDATED), 1u);
}

// The event window may clear the store while the script holds its event: the script's change
// goes to the object it holds, and the next lookup fails cleanly.
TEST(EventStatements, AClearedStoreEndsTheNextChangeWithEventNotFound)
{
    EventHarness harness;
    ASSERT_TRUE(harness.open({"ADDEVENT \"E\", EVENTINFO"}));
    ASSERT_TRUE(harness.runToEnd());
    EventListManager::getInstance()->clear();
    ASSERT_TRUE(harness.open({"EVENTSTATE EVENTOK"}));
    ASSERT_TRUE(harness.runToEnd());
    EXPECT_EQ(harness.runtimeErrors(), (std::vector<std::string>{"0 (132) event not found"}));
}

} // namespace
