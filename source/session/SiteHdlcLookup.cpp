/*
 * Answers HDLC site lookups from the COBS configuration singleton. It finds an LCC by number, then
 * a transponder on that LCC, then a static sign at an address on the transponder.
 */
#include "session/SiteHdlcLookup.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"

namespace {

std::shared_ptr<Transponder> transponderOf(uint8_t lcc, uint8_t address)
{
    std::shared_ptr<LCC> site = COBS::getInstance()->getLCC(lcc);
    // A missing LCC gives a null transponder rather than an error.
    return site ? site->getTransponder(address) : nullptr;
}

} // namespace

bool SiteHdlcLookup::hasTransponder(uint8_t lcc, uint8_t transponder) const
{
    return transponderOf(lcc, transponder) != nullptr;
}

HDLCSiteLookup::Device SiteHdlcLookup::findDevice(uint8_t lcc, uint8_t transponder, uint8_t address) const
{
    Device device;
    std::shared_ptr<Transponder> site = transponderOf(lcc, transponder);
    // A null transponder leads to a null sign; dynamic_cast of a null pointer yields null, so the
    // default Device is returned.
    const StaticSign *sign = site ? site->getStaticSign(address) : nullptr;
    // Only StaticEMI and StaticEMS signs fill in the name and kind; any other sign leaves the
    // Device default-constructed.
    if (dynamic_cast<const StaticEMI *>(sign) || dynamic_cast<const StaticEMS *>(sign)) {
        device.name = sign->getMnemonic();
        device.kind = sign->getSignFamily();
    }
    return device;
}
