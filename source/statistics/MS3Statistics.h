#pragma once
#include "statistics/DeviceStatistics.h"
#include "statistics/MSCounters.h"

// Faults of the MS3 signs, both parts, Normal and Int kinds.
class MS3Statistics final
    : public DeviceStatistics<MS3Statistics, MSCounters::msCounterCount, MSCounters::msAspectCount>,
      public MSCounters {
private:
    friend class DeviceStatistics<MS3Statistics, msCounterCount, msAspectCount>;
    friend class Singleton<MS3Statistics>;
    MS3Statistics() = default;
};

extern template class DeviceStatistics<MS3Statistics, MSCounters::msCounterCount,
                                       MSCounters::msAspectCount>;
