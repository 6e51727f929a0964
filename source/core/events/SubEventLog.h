#pragma once
#include "core/events/EventFields.h"
#include "core/threads/DateTimestamp.h"

#include <cstdint>
#include <mutex>
#include <string>

// One detail of an event: the same fields as the event and its number within the event. The
// script thread changes sub-events while the GUI thread reads them, so every field is read and
// written under the sub-event's own lock.
class SubEventLog : public EventFields<std::mutex, std::lock_guard<std::mutex>> {
public:
    SubEventLog(const std::string &description, const DateTimestamp &time, int32_t state,
                const std::string &additionalInfo, int32_t progress);
    SubEventLog(const SubEventLog &other);
    SubEventLog &operator=(const SubEventLog &other);
    ~SubEventLog() = default;

    void setIndex(int32_t index);
    int32_t getIndex() const;

private:
    int32_t m_index = 0;
};
