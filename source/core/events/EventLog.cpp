/*
 * Keeps an event's sub-events. addSubEvent() copies the sub-event and numbers it with a counter
 * that only grows. It keeps the copy both in an oldest-first deque for reads by position and in a
 * map for reads by index, dropping the oldest from both once maxSubEvents are held. Each add and
 * drop is signalled with the event's id.
 */
#include "core/events/EventLog.h"

#include "core/settings/Signaller.h"

EventLog::EventLog(int32_t mode, const std::string &description, const DateTimestamp &time, int32_t state,
                   const std::string &additionalInfo, int32_t progress)
    : EventFields(description, time, state, additionalInfo, progress), m_mode(mode)
{
}

EventLog::~EventLog()
{
    clear();
}

void EventLog::setId(uint64_t id)
{
    write(m_id, id);
}

uint64_t EventLog::getId() const
{
    return read(m_id);
}

int32_t EventLog::addSubEvent(const SubEventLog &subEvent)
{
    Lock lock(m_lock);
    const int32_t index = m_nextSubEventIndex;
    // The stored copy gets the index; the caller's sub-event is left unchanged.
    auto copy = std::make_shared<SubEventLog>(subEvent);
    copy->setIndex(index);

    Signaller *signaller = Signaller::getInstance();
    if (m_subEvents.size() >= maxSubEvents) {
        // Indices keep growing after drops: after 150 adds the deque holds indices 50..149, so
        // getSubEventAt(0) gives index 50 while getSubEvent(0) is null.
        const int32_t droppedIndex = m_subEvents.front()->getIndex();
        m_subEvents.pop_front();
        m_subEventIndex.erase(droppedIndex);
        signaller->signalSubEventRemoved(m_id, droppedIndex);
    }
    m_subEvents.push_back(copy);
    m_subEventIndex[index] = copy;
    signaller->signalSubEventAdded(m_id, index);
    ++m_nextSubEventIndex;
    return index;
}

std::size_t EventLog::getSubEventCount() const
{
    Lock lock(m_lock);
    return m_subEvents.size();
}

std::shared_ptr<SubEventLog> EventLog::getSubEventAt(std::size_t n) const
{
    Lock lock(m_lock);
    return n < m_subEvents.size() ? m_subEvents[n] : nullptr;
}

std::shared_ptr<SubEventLog> EventLog::getSubEvent(int32_t index) const
{
    Lock lock(m_lock);
    auto it = m_subEventIndex.find(index);
    return it != m_subEventIndex.end() ? it->second : nullptr;
}

void EventLog::clear()
{
    Lock lock(m_lock);
    m_id = 0;
    m_nextSubEventIndex = 0;
    m_subEvents.clear();
    m_subEventIndex.clear();
}
