#pragma once
#include "devices/StaticSign.h"

// The configured description of a variable message sign; the base of the VMS kinds. It adds nothing but its
// class.
class StaticVMS : public StaticSign {
public:
    using StaticSign::StaticSign;
};
