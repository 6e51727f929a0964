#pragma once
#include "devices/SignKind.h"

// Implemented, beside StaticSign, by the configured descriptions of the kinds that the device model
// adds later (StaticEMI94xx here; StaticMS3 and StaticMS4 through TwoPartStaticSign), so that the
// transponder can pair them with their live devices without knowing their classes.
class KindedStaticSign {
public:
    virtual ~KindedStaticSign() = default;
    virtual SignKind getSignKind() const = 0;
};
