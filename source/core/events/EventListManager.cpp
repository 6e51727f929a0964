/*
 * Keeps the event store's per-mode lists and its id map consistent under one process-wide lock
 * that every method takes. addEvent() assigns the next id and appends to the mode's list. When the
 * list is full it first evicts the oldest entry from both the list and the map, and it signals the
 * main window of each change. Lookups by position or by id return shared references; clear()
 * resets lists, map and id counter.
 */
#include "core/events/EventListManager.h"

#include "core/settings/Signaller.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Lock.h"

namespace {

CriticalSection &storeLock()
{
    // A function-local static, so every instance shares one lock and it exists before its first
    // use.
    static CriticalSection section;
    return section;
}

bool isValidMode(int mode)
{
    return mode >= 0 && mode < EventListManager::modeCount;
}

} // namespace

EventListManager::EventListManager()
{
    clear();
}

EventListManager::~EventListManager()
{
    clear();
}

uint64_t EventListManager::addEvent(int mode, std::shared_ptr<EventLog> event)
{
    Lock lock(storeLock());
    // Checked before any change, so a rejected call uses up no id.
    if (!event || !isValidMode(mode))
        return invalidEventId;

    const uint64_t id = m_nextId;
    event->setId(id);

    Signaller *signaller = Signaller::getInstance();
    ThreadSafeDeQue<Entry> &list = m_lists[mode];
    // At maxEventsPerMode the oldest entry leaves the map too, and its removal is signalled before
    // the new event's addition.
    if (list.size() >= maxEventsPerMode) {
        Entry oldest;
        list.front(oldest);
        list.popFront();
        m_events.erase(oldest.id);
        signaller->signalEventRemoved(oldest.id);
    }
    list.pushBack(Entry{id, event});
    m_events[id] = std::move(event);
    signaller->signalEventAdded(id);
    // Advanced only after a successful store: after clear() the first stored event gets 0, the
    // next 1.
    ++m_nextId;
    return id;
}

uint64_t EventListManager::getEventCount(int mode) const
{
    Lock lock(storeLock());
    return isValidMode(mode) ? m_lists[mode].size() : 0;
}

std::shared_ptr<EventLog> EventListManager::getEvent(int mode, std::size_t n) const
{
    Lock lock(storeLock());
    if (!isValidMode(mode))
        return nullptr;
    return m_lists[mode].at(n).event;
}

std::shared_ptr<EventLog> EventListManager::findEvent(uint64_t id) const
{
    Lock lock(storeLock());
    auto it = m_events.find(id);
    return it != m_events.end() ? it->second : nullptr;
}

void EventListManager::notifyEventUpdated(uint64_t id)
{
    bool stored;
    {
        Lock lock(storeLock());
        stored = m_events.count(id) != 0;
    }
    // Signalled after the store lock has been released.
    if (stored)
        Signaller::getInstance()->signalEventUpdated(id);
}

void EventListManager::clear()
{
    Lock lock(storeLock());
    m_events.clear();
    m_nextId = 0;
    for (auto &list : m_lists)
        list.clear();
}
