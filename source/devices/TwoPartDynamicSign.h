#pragma once
#include "devices/KindedDynamicSign.h"

#include <string>

// The live device of a sign made of an EMS part and an EMI part (DynamicMS3, DynamicMS4).
class TwoPartDynamicSign : public KindedDynamicSign {
public:
    // The EMI part's IP address and port text, read from the sign's configured description through
    // the transponder; "UNKNOWN" when there is none. The transponder calls it while it holds its own
    // lock, so it must not take the device's lock.
    virtual std::string getEmiName() const = 0;
};
