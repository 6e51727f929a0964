// The script's events: ADDEVENT and its details in the event store, and the changes to the
// event and the detail made last.
#include "script/Processor.h"

#include "core/events/EventListManager.h"
#include "core/settings/Signaller.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"

namespace {

// The current event travels as a signed 32-bit number, widened with its sign.
uint64_t eventId(int32_t current)
{
    // Example: -1 becomes 0xFFFFFFFFFFFFFFFF, not 0xFFFFFFFF, so a negative current id looks up a
    // very large event id.
    return static_cast<uint64_t>(static_cast<int64_t>(current));
}

// The store hands out shared events: one the event window clears meanwhile stays valid here.
std::shared_ptr<EventLog> currentEvent(int32_t current)
{
    // A missing event throws EventNotFound before any field of any event is changed.
    std::shared_ptr<EventLog> event = EventListManager::getInstance()->findEvent(eventId(current));
    if (!event)
        throw RuntimeException(ScriptError::EventNotFound);
    return event;
}

std::shared_ptr<SubEventLog> currentSubEvent(const EventLog &event, int32_t index)
{
    // Throws SubEventNotFound when getSubEvent gives nothing for the index, including the -1 that
    // subEventIndexOf returns for a mode outside the table.
    std::shared_ptr<SubEventLog> subEvent = event.getSubEvent(index);
    if (!subEvent)
        throw RuntimeException(ScriptError::SubEventNotFound);
    return subEvent;
}

// The current sub-event of the mode; none for a mode outside the table.
template <std::size_t N> int32_t subEventIndexOf(const std::array<int32_t, N> &indices, int mode)
{
    // Example: with three entries, mode 2 reads indices[2], while mode 3 or -1 gives -1.
    return mode >= 0 && mode < static_cast<int>(N) ? indices[mode] : -1;
}

// The fields an update statement replaces, in the order they are set.
template <class Entry>
void replaceFields(Entry &entry, const DateTimestamp &time, const std::string &description, int32_t state,
                   const std::string &information, int32_t progress)
{
    entry.setTimestamp(time);
    entry.setDescription(description);
    entry.setState(state);
    entry.setAdditionalInfo(information);
    entry.setProgress(progress);
}

} // namespace

void Processor::addEvent(const std::string &description, int32_t state, const std::string &information,
                         int32_t progress)
{
    Lock lock(m_lock);
    // The time is read once and stamped on the new event.
    const DateTimestamp time(localNow());
    const std::string text = expandText(description);
    const std::string info = expandText(information);
    auto event = std::make_shared<EventLog>(m_mode, text, time, state, info, progress);
    // The store's id becomes the current event for the later statements, narrowed to 32 bits.
    // eventId widens it back with its sign.
    m_currentEvent = static_cast<int32_t>(EventListManager::getInstance()->addEvent(m_mode, event));
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::addEventDetail(const std::string &description, int32_t state, const std::string &information,
                               int32_t progress)
{
    Lock lock(m_lock);
    const DateTimestamp time(localNow());
    // The detail is built before the event is looked up, so its texts are expanded even when the
    // event is missing and the line throws.
    const SubEventLog subEvent(expandText(description), time, state, expandText(information), progress);
    const std::shared_ptr<EventLog> event = currentEvent(m_currentEvent);
    const int32_t index = event->addSubEvent(subEvent);
    // A mode outside the table still adds the detail but records no current detail, so a later
    // detail update for that mode throws.
    if (m_mode >= 0 && m_mode < static_cast<int>(m_currentSubEvent.size()))
        m_currentSubEvent[m_mode] = index;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setEventState(int32_t state)
{
    Lock lock(m_lock);
    const DateTimestamp time(localNow());
    const std::shared_ptr<EventLog> event = currentEvent(m_currentEvent);
    event->setTimestamp(time);
    event->setState(state);
    // The store is told by event id after the change. The detail statements instead signal the
    // event id and the detail index through the Signaller.
    EventListManager::getInstance()->notifyEventUpdated(eventId(m_currentEvent));
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setEventDetailState(int32_t state)
{
    Lock lock(m_lock);
    const DateTimestamp time(localNow());
    const std::shared_ptr<EventLog> event = currentEvent(m_currentEvent);
    // The current detail is kept per mode: each mode remembers the last detail added while it was
    // active.
    const int32_t index = subEventIndexOf(m_currentSubEvent, m_mode);
    const std::shared_ptr<SubEventLog> subEvent = currentSubEvent(*event, index);
    subEvent->setTimestamp(time);
    subEvent->setState(state);
    Signaller::getInstance()->signalSubEventUpdated(eventId(m_currentEvent), index);
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::updateEvent(const std::string &description, int32_t state, const std::string &information,
                            int32_t progress)
{
    Lock lock(m_lock);
    const DateTimestamp time(localNow());
    const std::string info = expandText(information);
    const std::string text = expandText(description);
    const std::shared_ptr<EventLog> event = currentEvent(m_currentEvent);
    // Replaces all five fields, unlike setEventState, which changes only the time and the state.
    replaceFields(*event, time, text, state, info, progress);
    EventListManager::getInstance()->notifyEventUpdated(eventId(m_currentEvent));
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::updateEventDetail(const std::string &description, int32_t state,
                                  const std::string &information, int32_t progress)
{
    Lock lock(m_lock);
    const DateTimestamp time(localNow());
    const std::string info = expandText(information);
    const std::string text = expandText(description);
    const std::shared_ptr<EventLog> event = currentEvent(m_currentEvent);
    const int32_t index = subEventIndexOf(m_currentSubEvent, m_mode);
    const std::shared_ptr<SubEventLog> subEvent = currentSubEvent(*event, index);
    replaceFields(*subEvent, time, text, state, info, progress);
    Signaller::getInstance()->signalSubEventUpdated(eventId(m_currentEvent), index);
    setStateNoLock(ProcessorState::LineDone);
}
