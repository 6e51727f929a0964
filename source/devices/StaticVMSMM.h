#pragma once
#include "devices/StaticVMS.h"

// The configured description of a VMS of the multi-message kind. It adds nothing but its class.
class StaticVMSMM : public StaticVMS {
public:
    using StaticVMS::StaticVMS;
};
