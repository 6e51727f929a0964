#pragma once
#include "devices/StaticVMS.h"

// The configured description of a VMS of the SET kind. It adds nothing but its class.
class StaticVMSSET : public StaticVMS {
public:
    using StaticVMS::StaticVMS;
};
