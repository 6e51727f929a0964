/*
 * Compiles the shared DeviceStatistics code for MS4 once, here.
 */
#include "statistics/MS4Statistics.h"

template class DeviceStatistics<MS4Statistics, MSCounters::msCounterCount, MSCounters::msAspectCount>;
