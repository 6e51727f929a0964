#pragma once
#include <cstdint>
#include <string>

// The operating system's calendar record, local time.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
};

// A local calendar date and time of day to the millisecond.
class DateTimestamp {
public:
    DateTimestamp();
    explicit DateTimestamp(const SystemTime &time);
    DateTimestamp(const DateTimestamp &other) = default;
    // Today's date with the given time of day.
    DateTimestamp(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond);
    virtual ~DateTimestamp() = default;
    DateTimestamp &operator=(const DateTimestamp &other);

    static SystemTime localNow();

    uint16_t getYear() const { return m_time.year; }
    uint16_t getMonth() const { return m_time.month; }
    uint16_t getDay() const { return m_time.day; }
    uint16_t getHour() const { return m_time.hour; }
    uint16_t getMinute() const { return m_time.minute; }
    uint16_t getSecond() const { return m_time.second; }
    uint16_t getMillisecond() const { return m_time.millisecond; }

    std::string getTimeText() const;
    std::string getDateText() const;

private:
    SystemTime m_time;
};
