/*
 * Compiles the shared DeviceStatistics code for EMS once, here.
 */
#include "statistics/EMSStatistics.h"

template class DeviceStatistics<EMSStatistics, MessageSignCounters::messageSignCounterCount, 0>;
