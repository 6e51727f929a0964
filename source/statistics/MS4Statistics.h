#pragma once
#include "statistics/DeviceStatistics.h"
#include "statistics/MSCounters.h"

// Faults of the MS4 signs, both parts, Normal and Int kinds.
class MS4Statistics final
    : public DeviceStatistics<MS4Statistics, MSCounters::MS_COUNTER_COUNT, MSCounters::MS_ASPECT_COUNT>,
      public MSCounters {
private:
    friend class DeviceStatistics<MS4Statistics, MS_COUNTER_COUNT, MS_ASPECT_COUNT>;
    friend class Singleton<MS4Statistics>;
    MS4Statistics() = default;
};

extern template class DeviceStatistics<MS4Statistics, MSCounters::MS_COUNTER_COUNT,
                                       MSCounters::MS_ASPECT_COUNT>;
