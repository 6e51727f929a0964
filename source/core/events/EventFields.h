/*
 * Holds an event's description, time, state, additional info and progress behind one lock of the
 * owner's Section type. Each getter and setter takes a Guard for just one field, so a reader sees
 * a whole value of each field but not a matching set across several fields. Derived classes build
 * it through the protected constructors. They copy every field at once with copyFieldsFrom while
 * holding both locks.
 */
#pragma once
#include "core/events/EventState.h"
#include "core/threads/DateTimestamp.h"

#include <cstdint>
#include <string>
#include <type_traits>

// The fields that an event and each of its sub-events carry, every one read and written under the
// owner's lock: Section is that lock and Guard holds it for one block.
template <class Section, class Guard> class EventFields {
public:
    EventFields(const EventFields &) = delete;
    EventFields &operator=(const EventFields &) = delete;

    void setDescription(const std::string &description) { write(m_description, description); }
    std::string getDescription() const { return read(m_description); }
    void setTimestamp(const DateTimestamp &time) { write(m_time, time); }
    std::string getTimeText() const
    {
        Guard lock(m_lock);
        return m_time.getTimeText();
    }
    void setState(int32_t state) { write(m_state, state); }
    int32_t getState() const { return read(m_state); }
    std::string getStateText() const { return eventStateText(getState()); }
    void setAdditionalInfo(const std::string &additionalInfo) { write(m_additionalInfo, additionalInfo); }
    std::string getAdditionalInfo() const { return read(m_additionalInfo); }
    void setProgress(int32_t progress) { write(m_progress, progress); }
    int32_t getProgress() const { return read(m_progress); }

protected:
    EventFields() = default;
    EventFields(const std::string &description, const DateTimestamp &time, int32_t state,
                const std::string &additionalInfo, int32_t progress)
        : m_description(description), m_time(time), m_state(state), m_additionalInfo(additionalInfo),
          m_progress(progress)
    {
    }
    ~EventFields() = default;

    // Returns a copy made while the lock is held, so the caller keeps no reference into guarded
    // state.
    template <class T> T read(const T &field) const
    {
        Guard lock(m_lock);
        return field;
    }
    // type_identity_t stops the value from deducing T, so a string literal passed for a
    // std::string field converts instead of failing deduction.
    template <class T> void write(T &field, const std::type_identity_t<T> &value)
    {
        Guard lock(m_lock);
        field = value;
    }
    // The caller holds the locks of both.
    void copyFieldsFrom(const EventFields &other)
    {
        m_description = other.m_description;
        m_time = other.m_time;
        m_state = other.m_state;
        m_additionalInfo = other.m_additionalInfo;
        m_progress = other.m_progress;
    }

    // Mutable so that the const getters can take it.
    mutable Section m_lock;

private:
    std::string m_description;
    DateTimestamp m_time;
    int32_t m_state;
    std::string m_additionalInfo;
    int32_t m_progress;
};
