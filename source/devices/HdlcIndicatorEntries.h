#pragma once
#include <cstdint>

// The HDLC entries of an indicator (EMI, EMI94xx): its DEVICE STATUS DATA and TEST RESULTS entries.
struct HdlcIndicatorStatus {
    bool setCorrectly = false;
    bool adapted = false;
    bool faulty = false;
    int bright = 1;
    uint8_t sac = 0;
    bool valid = false;

    // (flags: bit 0 set correctly, 1 adapted, 2 faulty, 3 bright; SAC); validity is the caller's.
    void take(uint8_t flags, uint8_t aspect);
};

struct HdlcIndicatorTest {
    bool passed = false;
    uint8_t sac = 0;
    bool valid = false;

    // (SAC, failed when not 0); validity is the caller's.
    void take(uint8_t aspect, uint8_t failed);
};
