#include "statistics/EMSStatistics.h"

template class DeviceStatistics<EMSStatistics, MessageSignCounters::MESSAGE_SIGN_COUNTER_COUNT, 0>;
