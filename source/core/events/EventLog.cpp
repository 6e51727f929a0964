#include "core/events/EventLog.h"

#include "core/threads/Lock.h"
#include "core/settings/Signaller.h"

EventLog::EventLog(int32_t mode, const std::string &description, const DateTimestamp &time, int32_t state,
                   const std::string &additionalInfo, int32_t progress)
    : m_mode(mode), m_description(description), m_time(time), m_state(state), m_additionalInfo(additionalInfo),
      m_progress(progress)
{
}

EventLog::~EventLog()
{
    clear();
}

void EventLog::setId(uint64_t id)
{
    Lock lock(m_lock);
    m_id = id;
}

uint64_t EventLog::getId() const
{
    Lock lock(m_lock);
    return m_id;
}

void EventLog::setDescription(const std::string &description)
{
    Lock lock(m_lock);
    m_description = description;
}

std::string EventLog::getDescription() const
{
    Lock lock(m_lock);
    return m_description;
}

void EventLog::setTimestamp(const DateTimestamp &time)
{
    Lock lock(m_lock);
    m_time = time;
}

std::string EventLog::getTimeText() const
{
    Lock lock(m_lock);
    return m_time.getTimeText();
}

void EventLog::setState(int32_t state)
{
    Lock lock(m_lock);
    m_state = state;
}

int32_t EventLog::getState() const
{
    Lock lock(m_lock);
    return m_state;
}

std::string EventLog::getStateText() const
{
    return eventStateText(getState());
}

void EventLog::setAdditionalInfo(const std::string &additionalInfo)
{
    Lock lock(m_lock);
    m_additionalInfo = additionalInfo;
}

std::string EventLog::getAdditionalInfo() const
{
    Lock lock(m_lock);
    return m_additionalInfo;
}

void EventLog::setProgress(int32_t progress)
{
    Lock lock(m_lock);
    m_progress = progress;
}

int32_t EventLog::getProgress() const
{
    Lock lock(m_lock);
    return m_progress;
}

int32_t EventLog::addSubEvent(const SubEventLog &subEvent)
{
    Lock lock(m_lock);
    const int32_t index = m_nextSubEventIndex;
    auto copy = std::make_shared<SubEventLog>(subEvent);
    copy->setIndex(index);

    Signaller *signaller = Signaller::getInstance();
    if (m_subEvents.size() >= maxSubEvents) {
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
