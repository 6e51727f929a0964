#pragma once
#include "statistics/DeviceStatistics.h"
#include "statistics/MSCounters.h"

// Faults of the MS4 signs, both parts, Normal and Int kinds.
class MS4Statistics final
    : public DeviceStatistics<MS4Statistics, MSCounters::msCounterCount, MSCounters::msAspectCount>,
      public MSCounters {
private:
    friend class DeviceStatistics<MS4Statistics, msCounterCount, msAspectCount>;
    friend class Singleton<MS4Statistics>;
    MS4Statistics() = default;
};

extern template class DeviceStatistics<MS4Statistics, MSCounters::msCounterCount,
                                       MSCounters::msAspectCount>;
