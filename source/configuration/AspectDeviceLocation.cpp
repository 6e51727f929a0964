/*
 * Records where the site holds a live device and finds it again from that record. of scans the
 * site's LCC slots for the device's transponder and checks that the sign registered there is the
 * very same object. find repeats that lookup from the stored LCC, transponder and name or address,
 * and gives null if any step is missing.
 */
#include "configuration/AspectDeviceLocation.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "devices/DynamicSign.h"

#include <memory>

AspectDeviceLocation AspectDeviceLocation::of(const DynamicSign *device)
{
    AspectDeviceLocation location;
    if (!device)
        return location;
    const COBS *site = COBS::getInstance();
    const std::string name = device->getName();
    // A known, non-empty name is looked up by name; otherwise the device is looked up by its
    // address.
    const bool byName = name != DynamicSign::unknownName && !name.empty();
    // Every slot from 0 up to lccSlots is tried, LCC 0 included.
    for (int number = 0; number < COBS::lccSlots; ++number) {
        const std::shared_ptr<LCC> lcc = site->getLCC(number);
        if (!lcc)
            continue;
        const std::shared_ptr<Transponder> transponder = lcc->getTransponder(device->getTransponderAddress());
        if (!transponder)
            continue;
        const DynamicSign *registered = byName ? transponder->getDynamicSignByName(name)
                                               : transponder->getDynamicSign(device->getAddress());
        // Pointer equality rejects a different device that happens to share the same name or
        // address.
        if (registered != device)
            continue;
        location.m_known = true;
        location.m_lcc = number;
        location.m_transponder = device->getTransponderAddress();
        location.m_byName = byName;
        location.m_address = device->getAddress();
        location.m_name = name;
        // The first slot that holds the device wins.
        break;
    }
    return location;
}

DynamicSign *AspectDeviceLocation::find() const
{
    if (!m_known)
        return nullptr;
    const std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(m_lcc);
    const std::shared_ptr<Transponder> transponder = lcc ? lcc->getTransponder(m_transponder) : nullptr;
    if (!transponder)
        return nullptr;
    // The same key kind is used that of recorded, so a device found by name is looked up by name
    // again.
    return m_byName ? transponder->getDynamicSignByName(m_name) : transponder->getDynamicSign(m_address);
}
