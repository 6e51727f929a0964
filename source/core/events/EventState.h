#pragma once
#include <cstdint>
#include <string>

// The state of an event or sub-event of the event store.
enum EventState : int32_t {
    EVENT_INFORMATION = 0,
    EVENT_IN_PROGRESS = 1,
    EVENT_OK = 2,
    EVENT_ERROR = 3,
    EVENT_WARNING = 4,
};

// The state as the event window shows it; a value outside the table reads as "OK".
inline std::string eventStateText(int32_t state)
{
    switch (state) {
    case EVENT_INFORMATION: return "Information";
    case EVENT_IN_PROGRESS: return "In Progress";
    case EVENT_ERROR: return "Error";
    case EVENT_WARNING: return "Warning";
    default: return "OK";
    }
}
