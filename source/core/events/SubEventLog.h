#pragma once
#include "core/threads/DateTimestamp.h"
#include "core/events/EventState.h"

#include <cstdint>
#include <mutex>
#include <string>

// One detail of an event: the same fields as the event and its number within the event. The
// script thread changes sub-events while the GUI thread reads them, so every field is read and
// written under the sub-event's own lock.
class SubEventLog {
public:
    SubEventLog(const std::string &description, const DateTimestamp &time, int32_t state,
                const std::string &additionalInfo, int32_t progress);
    SubEventLog(const SubEventLog &other);
    SubEventLog &operator=(const SubEventLog &other);
    ~SubEventLog() = default;

    void setIndex(int32_t index);
    int32_t getIndex() const;
    void setDescription(const std::string &description);
    std::string getDescription() const;
    void setTimestamp(const DateTimestamp &time);
    std::string getTimeText() const;
    void setState(int32_t state);
    int32_t getState() const;
    std::string getStateText() const;
    void setAdditionalInfo(const std::string &additionalInfo);
    std::string getAdditionalInfo() const;
    void setProgress(int32_t progress);
    int32_t getProgress() const;

private:
    mutable std::mutex m_mutex;
    std::string m_description;
    DateTimestamp m_time;
    int32_t m_state;
    std::string m_additionalInfo;
    int32_t m_progress;
    int32_t m_index = 0;
};
