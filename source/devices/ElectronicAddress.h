#pragma once
#include <cstdint>

// The four one-byte parts of a device's or transponder's electronic address; all zero when made.
class ElectronicAddress {
public:
    ElectronicAddress() = default;
    virtual ~ElectronicAddress() = default;

    uint8_t m_cobs = 0;
    uint8_t m_lcc = 0;
    uint8_t m_transponder = 0;
    uint8_t m_device = 0;
};
