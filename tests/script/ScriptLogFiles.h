#pragma once
#include "core/threads/DateTimestamp.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// A file's bytes as they are, line ends included.
inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
