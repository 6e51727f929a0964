#include "statistics/EMSStatistics.h"

template class DeviceStatistics<EMSStatistics, 13, 0>;
