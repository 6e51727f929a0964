#include "core/events/SubEventLog.h"

SubEventLog::SubEventLog(const std::string &description, const DateTimestamp &time, int32_t state,
                         const std::string &additionalInfo, int32_t progress)
    : EventFields(description, time, state, additionalInfo, progress)
{
}

// The fields are copied under the other's lock, so the copy never mixes two states of it.
SubEventLog::SubEventLog(const SubEventLog &other) : EventFields()
{
    std::lock_guard<std::mutex> lock(other.m_lock);
    copyFieldsFrom(other);
    m_index = other.m_index;
}

SubEventLog &SubEventLog::operator=(const SubEventLog &other)
{
    if (this == &other)
        return *this;
    std::scoped_lock lock(m_lock, other.m_lock);
    copyFieldsFrom(other);
    m_index = other.m_index;
    return *this;
}

void SubEventLog::setIndex(int32_t index)
{
    write(m_index, index);
}

int32_t SubEventLog::getIndex() const
{
    return read(m_index);
}
