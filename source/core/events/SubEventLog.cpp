#include "core/events/SubEventLog.h"

SubEventLog::SubEventLog(const std::string &description, const DateTimestamp &time, int32_t state,
                         const std::string &additionalInfo, int32_t progress)
    : m_description(description), m_time(time), m_state(state), m_additionalInfo(additionalInfo),
      m_progress(progress)
{
}

SubEventLog::SubEventLog(const SubEventLog &other)
{
    std::lock_guard<std::mutex> lock(other.m_mutex);
    m_description = other.m_description;
    m_time = other.m_time;
    m_state = other.m_state;
    m_additionalInfo = other.m_additionalInfo;
    m_progress = other.m_progress;
    m_index = other.m_index;
}

SubEventLog &SubEventLog::operator=(const SubEventLog &other)
{
    if (this == &other)
        return *this;
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_description = other.m_description;
    m_time = other.m_time;
    m_state = other.m_state;
    m_additionalInfo = other.m_additionalInfo;
    m_progress = other.m_progress;
    m_index = other.m_index;
    return *this;
}

void SubEventLog::setIndex(int32_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_index = index;
}

int32_t SubEventLog::getIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index;
}

void SubEventLog::setDescription(const std::string &description)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_description = description;
}

std::string SubEventLog::getDescription() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_description;
}

void SubEventLog::setTimestamp(const DateTimestamp &time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_time = time;
}

std::string SubEventLog::getTimeText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_time.getTimeText();
}

void SubEventLog::setState(int32_t state)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state = state;
}

int32_t SubEventLog::getState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

std::string SubEventLog::getStateText() const
{
    return eventStateText(getState());
}

void SubEventLog::setAdditionalInfo(const std::string &additionalInfo)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_additionalInfo = additionalInfo;
}

std::string SubEventLog::getAdditionalInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_additionalInfo;
}

void SubEventLog::setProgress(int32_t progress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_progress = progress;
}

int32_t SubEventLog::getProgress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progress;
}
