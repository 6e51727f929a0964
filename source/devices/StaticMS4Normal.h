#pragma once
#include "devices/StaticMS4.h"

// The configured description of an MS4 whose EMI part is a separate matrix indicator.
class StaticMS4Normal : public StaticMS4 {
public:
    using StaticMS4::StaticMS4;
};
