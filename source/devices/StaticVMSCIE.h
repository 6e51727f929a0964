#pragma once
#include "devices/StaticVMS.h"

// The configured description of a VMS of the CIE kind. It adds nothing but its class.
class StaticVMSCIE : public StaticVMS {
public:
    using StaticVMS::StaticVMS;
};
