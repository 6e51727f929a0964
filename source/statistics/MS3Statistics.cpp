#include "statistics/MS3Statistics.h"

template class DeviceStatistics<MS3Statistics, MSCounters::MS_COUNTER_COUNT, MSCounters::MS_ASPECT_COUNT>;
