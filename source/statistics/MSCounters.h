#pragma once
#include <array>

// The one counter table of the MS3 and MS4 signs: entries 0 to 12 count the message sign part (as
// the EMS table), the rest the indicator part, separate (Normal kinds) or integrated (Int kinds).
struct MSCounters {
    enum Counter : int {
        LanternStatusFailures = 0,
        PixelFailures = 1,
        MessageFailures = 2,
        ErrorinCRC = 3,
        PowerFailures = 4,
        LanternTestFailures = 5,
        LuminanceFailures = 6,
        TemperatureAlarm = 7,
        WatchdogResets = 8,
        FibreOptics = 9,
        PowerFail = 10,
        InternalCommsFailures = 11,
        HeaterFailures = 12,
        AmberLanternNotAsSet = 13,
        RedLanternNotAsSet = 14,
        DimBrightInverted = 15,
        AspectNotAsSet = 16,
        LampFailures = 17,
        FlasherSyncFailures = 18,
        AmberLanternTestFailures = 19,
        RedLanternTestFailures = 20,
        SetFailure = 21,
        Faulty = 22,
        RedLanFailureIntelligent = 23,
        AmbLanFailureIntelligent = 24,
        REENDNotTimedOutToOFF = 25,
        AspectTestFailures = 26,
    };

    static constexpr int MS_COUNTER_COUNT = 27;
    // Aspects 0 to 62: a standard aspect code (Normal kinds) or a test result's aspect number (Int kinds).
    static constexpr int MS_ASPECT_COUNT = 63;

    static constexpr std::array<const char *, MS_COUNTER_COUNT> COUNTER_NAMES = {
        "LanternStatusFailures",
        "PixelFailures",
        "MessageFailures",
        "ErrorinCRC",
        "PowerFailures",
        "LanternTestFailures",
        "LuminanceFailures",
        "TemperatureAlarm",
        "WatchdogResets",
        "FibreOptics",
        "PowerFail",
        "InternalCommsFailures",
        "HeaterFailures",
        "AmberLanternNotAsSet",
        "RedLanternNotAsSet",
        "DimBrightInverted",
        "AspectNotAsSet",
        "LampFailures",
        "FlasherSyncFailures",
        "AmberLanternTestFailures",
        "RedLanternTestFailures",
        "SetFailure",
        "Faulty",
        "RedLanFailure(Intelligent)",
        "AmbLanFailure(Intelligent)",
        "REENDNotTimedOutToOFF",
        "AspectTestFailures",
    };
};
