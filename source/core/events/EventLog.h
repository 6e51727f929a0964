#pragma once
#include "core/events/EventFields.h"
#include "core/events/SubEventLog.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Lock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

// One event that a test script reported, with its sub-events (at most maxSubEvents, the oldest
// dropped first). Sub-events are shared: one that is dropped while the script or the event window
// still holds it stays valid for them, it is only no longer found in the event. The script thread
// changes an event while the GUI thread reads it, so every field is guarded by the event's lock.
class EventLog : public EventFields<CriticalSection, Lock> {
public:
    static constexpr std::size_t maxSubEvents = 100;

    EventLog(int32_t mode, const std::string &description, const DateTimestamp &time, int32_t state,
             const std::string &additionalInfo, int32_t progress);
    virtual ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // The tester mode in which the event was made.
    int32_t getType() const { return m_mode; }
    void setId(uint64_t id);
    uint64_t getId() const;

    // Stores a copy of the sub-event under the next index and returns that index; the caller keeps
    // its own sub-event.
    int32_t addSubEvent(const SubEventLog &subEvent);
    std::size_t getSubEventCount() const;
    // The n-th sub-event from the oldest, or null beyond the count.
    std::shared_ptr<SubEventLog> getSubEventAt(std::size_t n) const;
    // The sub-event with that index, or null when the event holds none with it.
    std::shared_ptr<SubEventLog> getSubEvent(int32_t index) const;

    // Id and next index back to 0, every sub-event dropped.
    void clear();

private:
    const int32_t m_mode;
    uint64_t m_id = 0;
    int32_t m_nextSubEventIndex = 0;
    // Oldest first. An event only ever uses the queue of its own mode, so one queue serves.
    std::deque<std::shared_ptr<SubEventLog>> m_subEvents;
    std::map<int32_t, std::shared_ptr<SubEventLog>> m_subEventIndex;
};
