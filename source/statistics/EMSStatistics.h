#pragma once
#include "statistics/DeviceStatistics.h"
#include "statistics/MessageSignCounters.h"

// Faults of the message signs (EMS).
class EMSStatistics final
    : public DeviceStatistics<EMSStatistics, MessageSignCounters::MESSAGE_SIGN_COUNTER_COUNT, 0>,
      public MessageSignCounters {
private:
    friend class DeviceStatistics<EMSStatistics, MESSAGE_SIGN_COUNTER_COUNT, 0>;
    friend class Singleton<EMSStatistics>;
    EMSStatistics() = default;
};

extern template class DeviceStatistics<EMSStatistics, MessageSignCounters::MESSAGE_SIGN_COUNTER_COUNT, 0>;
