#pragma once
#include "core/threads/DateTimestamp.h"
#include "support/FileText.h"

// A local time for the interpreter's clock, so that log names and headers are known in advance.
inline SystemTime fixedLocalTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                                 uint16_t second, uint16_t millisecond)
{
    SystemTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = millisecond;
    return t;
}
