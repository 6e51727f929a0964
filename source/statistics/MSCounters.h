#pragma once
#include "statistics/MessageSignCounters.h"

#include <array>
#include <cstddef>

// The one counter table of the MS3 and MS4 signs: entries 0 to 12 count the message sign part (the
// EMS table, shared), the rest the indicator part, separate (Normal kinds) or integrated (Int kinds).
struct MSCounters : MessageSignCounters {
    enum IndicatorCounter : int {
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

    static constexpr int indicatorCounterCount = 14;
    static constexpr int msCounterCount = messageSignCounterCount + indicatorCounterCount;
    // Aspects 0 to 62: a standard aspect code (Normal kinds) or a test result's aspect number (Int kinds).
    static constexpr int msAspectCount = 63;

    static constexpr std::array<const char *, indicatorCounterCount> indicatorCounterNames = {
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

    // The message sign part's names, then the indicator part's.
    static constexpr std::array<const char *, msCounterCount> counterNames = [] {
        std::array<const char *, msCounterCount> names{};
        std::size_t next = 0;
        for (const char *name : MessageSignCounters::counterNames)
            names[next++] = name;
        for (const char *name : indicatorCounterNames)
            names[next++] = name;
        return names;
    }();
};
