#pragma once
#include "devices/StaticMS3.h"

// The configured description of an MS3 whose EMI part is a separate matrix indicator.
class StaticMS3Normal : public StaticMS3 {
public:
    using StaticMS3::StaticMS3;
};
