/*
 * Compiles the shared DeviceStatistics code for EMI94xx once, here.
 */
#include "statistics/EMI94xxStatistics.h"

template class DeviceStatistics<EMI94xxStatistics, 9, 255>;
