#pragma once
#include "devices/KindedStaticSign.h"

#include <string>

// The configured description of a sign made of an EMS part and an EMI part (StaticMS3, StaticMS4).
// The transponder registers such a sign at both parts' RS485 addresses or under both parts' names,
// and removes both entries together.
class TwoPartStaticSign : public KindedStaticSign {
public:
    // RS485 addresses of the two parts (serial configuration); the EMS part's is the sign's own.
    virtual int getEmiAddress() const = 0;
    virtual int getEmsAddress() const = 0;
    // IP address and port texts of the two parts (IP configuration); the EMS part's is the sign's own.
    virtual std::string getEmiName() const = 0;
    virtual std::string getEmsName() const = 0;
    // The EMI part's sign-type mnemonic: a matrix indicator type, or "EMI94xx" for an integrated
    // intelligent indicator.
    virtual std::string getEmiMnemonic() const = 0;
};
