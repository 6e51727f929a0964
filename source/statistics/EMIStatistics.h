/*
 * Declares the EMI statistics singleton on the DeviceStatistics template: ten named counters and
 * 62 per-aspect entries, so that aspect codes 1 to 62 land at indices 0 to 61.
 */
#pragma once
#include "statistics/DeviceStatistics.h"

// Faults of the matrix indicators (EMI); per-aspect index: standard aspect code minus 1.
class EMIStatistics final : public DeviceStatistics<EMIStatistics, 10, 62> {
public:
    // Each value is the counter's index, from 0 to 9.
    enum Counter : int {
        AmberLanternNotAsSet = 0,
        RedLanternNotAsSet = 1,
        DimBrightInverted = 2,
        AspectNotAsSet = 3,
        LampFailures = 4,
        FlasherSyncFailures = 5,
        HeaterFailures = 6,
        AmberLanternTestFailures = 7,
        RedLanternTestFailures = 8,
        AspectTestFailures = 9,
    };

    // Kept in enum order: names[n] names counter n.
    static constexpr std::array<const char *, counterCount> counterNames = {
        "AmberLanternNotAsSet",   "RedLanternNotAsSet",  "DimBrightInverted", "AspectNotAsSet",
        "LampFailures",           "FlasherSyncFailures", "HeaterFailures",    "AmberLanternTestFailures",
        "RedLanternTestFailures", "AspectTestFailures",
    };

private:
    friend class DeviceStatistics<EMIStatistics, 10, 62>;
    friend class Singleton<EMIStatistics>;
    // Private: only the Singleton can make the one instance.
    EMIStatistics() = default;
};

// Keeps files that include this header from instantiating the template themselves.
extern template class DeviceStatistics<EMIStatistics, 10, 62>;
