/*
 * Declares the VMS statistics singleton on the DeviceStatistics template, with eleven named
 * counters; the 0 is the template's per-aspect argument.
 */
#pragma once
#include "statistics/DeviceStatistics.h"

// Faults of the variable message signs (VMS).
class VMSStatistics final : public DeviceStatistics<VMSStatistics, 11, 0> {
public:
    // Each value is the counter's index, from 0 to 10, and also picks its name from counterNames.
    enum Counter : int {
        FlasherSynchFailures = 0,
        LanternDimBrightFailures = 1,
        MessageFaceFailures = 2,
        LampLedFailures = 3,
        LightingFailures = 4,
        DataStatusFailures = 5,
        HeaterFanFailures = 6,
        DimmerFailures = 7,
        MaintenanceModeFailures = 8,
        PowerFailures = 9,
        ErrorinCRC = 10,
    };

    // The list is sized by counterCount (11), one name per enumerator and in the same order;
    // renumbering one means reordering the other.
    static constexpr std::array<const char *, counterCount> counterNames = {
        "FlasherSynchFailures",
        "LanternDimBrightFailures",
        "MessageFaceFailures",
        "LampLedFailures",
        "LightingFailures",
        "DataStatusFailures",
        "HeaterFanFailures",
        "DimmerFailures",
        "MaintenanceModeFailures",
        "PowerFailures",
        "ErrorinCRC",
    };

private:
    friend class DeviceStatistics<VMSStatistics, 11, 0>;
    friend class Singleton<VMSStatistics>;
    // Private: only the Singleton can make the one instance.
    VMSStatistics() = default;
};

// Keeps files that include this header from instantiating the template themselves.
extern template class DeviceStatistics<VMSStatistics, 11, 0>;
