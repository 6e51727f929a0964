/*
 * Builds local calendar timestamps from the real-time clock and formats them as text. The
 * constructor that takes a time of day keeps today's date from localNow() and overwrites only the
 * four time fields.
 */
#include "core/threads/DateTimestamp.h"

#include <cstdio>
#include <ctime>

SystemTime DateTimestamp::localNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    SystemTime t;
    t.year = static_cast<uint16_t>(local.tm_year + 1900);
    t.month = static_cast<uint16_t>(local.tm_mon + 1);
    t.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.day = static_cast<uint16_t>(local.tm_mday);
    t.hour = static_cast<uint16_t>(local.tm_hour);
    t.minute = static_cast<uint16_t>(local.tm_min);
    // A leap second reported as 60 is held at 59, so the seconds field stays within 0..59.
    t.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Nanoseconds become whole milliseconds, truncated: 123,999,999 ns gives 123.
    t.millisecond = static_cast<uint16_t>(ts.tv_nsec / 1'000'000);
    return t;
}

DateTimestamp::DateTimestamp() : m_time(localNow()) {}

DateTimestamp::DateTimestamp(const SystemTime &time) : m_time(time) {}

DateTimestamp::DateTimestamp(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond)
    : m_time(localNow())
{
    m_time.hour = hour;
    m_time.minute = minute;
    m_time.second = second;
    m_time.millisecond = millisecond;
}

DateTimestamp &DateTimestamp::operator=(const DateTimestamp &other)
{
    if (this != &other)
        m_time = other.m_time;
    return *this;
}

std::string DateTimestamp::getTimeText() const
{
    char text[32];
    // Shows hundredths, not milliseconds: millisecond 987 prints as 98, giving for example
    // 14:05:09.98.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", m_time.hour, m_time.minute, m_time.second,
                  m_time.millisecond / 10);
    return text;
}

std::string DateTimestamp::getDateText() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", m_time.day, m_time.month, m_time.year);
    return text;
}
