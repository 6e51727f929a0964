/*
 * Compiles the shared DeviceStatistics code for MS3 once, here.
 */
#include "statistics/MS3Statistics.h"

template class DeviceStatistics<MS3Statistics, MSCounters::msCounterCount, MSCounters::msAspectCount>;
