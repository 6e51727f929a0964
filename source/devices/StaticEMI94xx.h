#pragma once
#include "devices/KindedStaticSign.h"
#include "devices/StaticSign.h"

// The configured description of an intelligent indicator (EMI94xx). Its mnemonic is its
// intelligent-indicator type; it adds nothing but its class.
class StaticEMI94xx : public StaticSign, public KindedStaticSign {
public:
    using StaticSign::StaticSign;

    SignKind getSignKind() const override { return SignKind::EMI94xx; }
};
