#pragma once
#include "comms/codec/HDLCSiteLookup.h"

// The site model as the HDLC message text asks it: the transponders of the site database's LCCs
// and the matrix indicators and message signs configured on them. Looked up at each call, so a
// site reloaded meanwhile is read as it now is.
class SiteHdlcLookup : public HDLCSiteLookup {
public:
    bool hasTransponder(uint8_t lcc, uint8_t transponder) const override;
    Device findDevice(uint8_t lcc, uint8_t transponder, uint8_t address) const override;
};
