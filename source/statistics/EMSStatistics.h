/*
 * EMS statistics take their counters and names from MessageSignCounters (thirteen entries) and
 * pass 0 as the template's per-aspect argument.
 */
#pragma once
#include "statistics/DeviceStatistics.h"
#include "statistics/MessageSignCounters.h"

// Faults of the message signs (EMS).
class EMSStatistics final
    : public DeviceStatistics<EMSStatistics, MessageSignCounters::messageSignCounterCount, 0>,
      public MessageSignCounters {
private:
    friend class DeviceStatistics<EMSStatistics, messageSignCounterCount, 0>;
    friend class Singleton<EMSStatistics>;
    // Private: only the Singleton can make the one instance.
    EMSStatistics() = default;
};

extern template class DeviceStatistics<EMSStatistics, MessageSignCounters::messageSignCounterCount, 0>;
