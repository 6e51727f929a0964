#pragma once
#include "core/base/Singleton.h"
#include "core/events/EventLog.h"
#include "core/threads/ThreadSafeDeQue.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>

// The process-wide store of the events that test scripts report: one list per tester mode, at
// most maxEventsPerMode events each (the oldest dropped first), every event under a 64-bit id that
// counts from 0 and starts again at 0 when the store is cleared.
//
// Events are shared: the store keeps its reference while the event is in a list; whoever looked an
// event up keeps a valid object even after it has been dropped or the store cleared. Every store
// operation holds the store lock.
class EventListManager : public Singleton<EventListManager> {
public:
    static constexpr int modeCount = 13;
    static constexpr std::size_t maxEventsPerMode = 100;
    // What addEvent returns when it stored nothing; never the id of an event.
    static constexpr uint64_t invalidEventId = std::numeric_limits<uint64_t>::max();

    virtual ~EventListManager();
    EventListManager(const EventListManager &) = delete;
    EventListManager &operator=(const EventListManager &) = delete;

    // Gives the event the next id, stores it in the list of the mode (dropping the oldest event of a
    // full list) and returns the id. A null event or a mode outside 0..12 stores nothing and returns
    // invalidEventId, leaving the event as it was.
    uint64_t addEvent(int mode, std::shared_ptr<EventLog> event);
    // Events in the list of the mode; 0 for a mode outside 0..12.
    uint64_t getEventCount(int mode) const;
    // The n-th event of the mode's list from the oldest, or null beyond the count.
    std::shared_ptr<EventLog> getEvent(int mode, std::size_t n) const;
    std::shared_ptr<EventLog> findEvent(uint64_t id) const;
    // Tells the main window that the stored event with that id changed; nothing when none is stored.
    void notifyEventUpdated(uint64_t id);
    // Drops every event and starts the ids again at 0. Posts nothing.
    void clear();

private:
    friend class Singleton<EventListManager>;
    EventListManager();

    // A list keeps the id each event was stored under, whatever is later done to the event.
    struct Entry {
        uint64_t id = 0;
        std::shared_ptr<EventLog> event;
    };

    uint64_t m_nextId = 0;
    std::map<uint64_t, std::shared_ptr<EventLog>> m_events;
    ThreadSafeDeQue<Entry> m_lists[modeCount];
};
