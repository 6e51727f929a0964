#pragma once
#include "devices/StaticSign.h"

// The configured description of a matrix indicator. It adds nothing but its class.
class StaticEMI : public StaticSign {
public:
    using StaticSign::StaticSign;
};
