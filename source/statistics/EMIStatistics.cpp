/*
 * Compiles the shared DeviceStatistics code for EMI once, here.
 */
#include "statistics/EMIStatistics.h"

template class DeviceStatistics<EMIStatistics, 10, 62>;
