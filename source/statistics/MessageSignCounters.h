#pragma once
#include <array>

// The counter table of the message sign part: the whole EMS table, and the first entries of the MS3
// and MS4 table.
struct MessageSignCounters {
    enum Counter : int {
        LanternStatusFailures = 0,
        PixelFailures = 1,
        MessageFailures = 2,
        ErrorinCRC = 3,
        PowerFailures = 4,
        LanternTestFailures = 5,
        LuminanceFailures = 6,
        TemperatureAlarm = 7,
        WatchdogResets = 8,
        FibreOptics = 9,
        PowerFail = 10,
        InternalCommsFailures = 11,
        HeaterFailures = 12,
    };

    static constexpr int messageSignCounterCount = 13;

    static constexpr std::array<const char *, messageSignCounterCount> counterNames = {
        "LanternStatusFailures", "PixelFailures",       "MessageFailures",   "ErrorinCRC",
        "PowerFailures",         "LanternTestFailures", "LuminanceFailures", "TemperatureAlarm",
        "WatchdogResets",        "FibreOptics",         "PowerFail",         "InternalCommsFailures",
        "HeaterFailures",
    };
};
