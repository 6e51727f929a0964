#pragma once
#include "devices/StaticSign.h"

// The configured description of a message sign. It adds nothing but its class.
class StaticEMS : public StaticSign {
public:
    using StaticSign::StaticSign;
};
