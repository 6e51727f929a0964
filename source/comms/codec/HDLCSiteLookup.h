#pragma once
#include <cstdint>
#include <string>

// What the HDLC message text asks of the site model: whether an LCC holds a transponder, and the
// sign type and kind of the device configured at an address of it. The site model implements it;
// the text renders without it as for a transponder it does not hold.
class HDLCSiteLookup {
public:
    // The device kinds the text reads per-device bytes for.
    enum DeviceKind : int { noKind = -1, emiKind = 0, emsKind = 1 };

    struct Device {
        std::string name = "UNKNOWN";
        int kind = noKind;
    };

    virtual ~HDLCSiteLookup() = default;
    virtual bool hasTransponder(uint8_t lcc, uint8_t transponder) const = 0;
    virtual Device findDevice(uint8_t lcc, uint8_t transponder, uint8_t address) const = 0;
};
