#pragma once
#include "statistics/DeviceStatistics.h"

// Faults of the message signs (EMS).
class EMSStatistics final : public DeviceStatistics<EMSStatistics, 13, 0> {
public:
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

    static constexpr std::array<const char *, COUNTER_COUNT> COUNTER_NAMES = {
        "LanternStatusFailures", "PixelFailures",       "MessageFailures",   "ErrorinCRC",
        "PowerFailures",         "LanternTestFailures", "LuminanceFailures", "TemperatureAlarm",
        "WatchdogResets",        "FibreOptics",         "PowerFail",         "InternalCommsFailures",
        "HeaterFailures",
    };

private:
    friend class DeviceStatistics<EMSStatistics, 13, 0>;
    friend class Singleton<EMSStatistics>;
    EMSStatistics() = default;
};

extern template class DeviceStatistics<EMSStatistics, 13, 0>;
