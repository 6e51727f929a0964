/*
 * Declares the EMI94xx statistics singleton on the DeviceStatistics template, with nine named
 * counters; the 255 is the template's per-aspect argument.
 */
#pragma once
#include "statistics/DeviceStatistics.h"

// Faults of the intelligent indicators (EMI94xx); per-aspect index: the aspect number of a test result.
class EMI94xxStatistics final : public DeviceStatistics<EMI94xxStatistics, 9, 255> {
public:
    enum Counter : int {
        SetFailure = 0,
        Faulty = 1,
        RedLanFailure = 2,
        AmbLanFailure = 3,
        FlasherSynchFailure = 4,
        HeaterFailure = 5,
        AspectNotAsSet = 6,
        REENDNotTimedOutToOFF = 7,
        AspectTestFailures = 8,
    };

    // The name at position n belongs to the enumerator of value n, so the enum and this list must
    // change together.
    static constexpr std::array<const char *, counterCount> counterNames = {
        "SetFailure",          "Faulty",        "RedLanFailure",  "AmbLanFailure",
        "FlasherSynchFailure", "HeaterFailure", "AspectNotAsSet", "REENDNotTimedOutToOFF",
        "AspectTestFailures",
    };

private:
    friend class DeviceStatistics<EMI94xxStatistics, 9, 255>;
    friend class Singleton<EMI94xxStatistics>;
    // Private: only the Singleton can make the one instance.
    EMI94xxStatistics() = default;
};

// Keeps files that include this header from instantiating the template themselves.
extern template class DeviceStatistics<EMI94xxStatistics, 9, 255>;
