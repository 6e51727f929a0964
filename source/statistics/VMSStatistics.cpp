/*
 * Compiles the shared DeviceStatistics code for VMS once, here.
 */
#include "statistics/VMSStatistics.h"

template class DeviceStatistics<VMSStatistics, 11, 0>;
