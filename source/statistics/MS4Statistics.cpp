#include "statistics/MS4Statistics.h"

template class DeviceStatistics<MS4Statistics, MSCounters::MS_COUNTER_COUNT, MSCounters::MS_ASPECT_COUNT>;
