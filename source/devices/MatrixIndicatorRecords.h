#pragma once
#include <cstdint>

// What a matrix indicator (the EMI, and the indicator part of the Normal two-part signs) was told
// and what it reported, and the few codes by which its aspects and lanterns are named and tested.

// An acknowledged Set.
struct MatrixIndicatorSet {
    bool red = false;
    bool amber = false;
    int dimBright = 1; // 0 dim, 1 bright
    uint8_t driveCode = 0;
};

// A status reply. Bit 5 of its second byte is dim/bright while the indicator is lit (an aspect or a
// lantern) and the heater state while it is dark.
struct MatrixIndicatorStatus {
    bool red = false;
    bool amber = false;
    int dimBright = 1;
    uint8_t driveCode = 0;
    bool heaterOk = true;
    bool lampFailure = false;
    bool flasherSyncFailure = false;
    bool lit = true;
};

// An acknowledged Test.
struct MatrixIndicatorTest {
    bool red = false;
    bool amber = false;
    uint8_t driveCode = 0;
};

namespace matrixIndicator {

// Keys of the result tables besides the aspect mnemonics: the lanterns lit with OFF.
inline constexpr const char *amberLanternsKey = " Amber Lanterns";
inline constexpr const char *redLanternsKey = " Red Lanterns";
// REDX at this drive code with red lanterns lit stands for STOP.
inline constexpr uint8_t redxDriveCode = 1;
// A test result whose second data byte is this counts a failure; the kept Test tells which.
inline constexpr uint8_t testFailed = 0xFF;
inline constexpr uint8_t redLanternsBit = 0x80;
inline constexpr uint8_t amberLanternsBit = 0x40;

} // namespace matrixIndicator
