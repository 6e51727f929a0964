#pragma once
#include "devices/SignKind.h"

// Implemented, beside DynamicSign, by the live devices of the kinds that the device model adds
// later (DynamicEMI94xx here; DynamicMS3 and DynamicMS4 through TwoPartDynamicSign), so that the
// transponder can pair them and reset them at mode entry without knowing their classes.
class KindedDynamicSign {
public:
    virtual ~KindedDynamicSign() = default;
    virtual SignKind getSignKind() const = 0;
    // Back to the live state after construction; takes the device's own lock.
    virtual void reset() = 0;
};
