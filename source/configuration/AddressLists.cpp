/*
 * Builds the entry texts and lists that the address dialogs show, all from the COBS site model
 * passed in. COBS, transponder and device groups go through group, while the LCC number is written
 * in decimal. The LCC and transponder lists walk by loading order. The device list scans the
 * addresses 1 to 254. deviceInformation and deviceAddressOf parse an entry back with
 * parseElectronicAddress and look it up afresh in the site.
 */
#include "configuration/AddressLists.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Validation.h"
#include "devices/StaticSign.h"

namespace AddressLists {

namespace {

constexpr int firstDevice = 1;
constexpr int lastDevice = 254;

std::string group(int value)
{
    // Only the low 8 bits are kept, so a value of 256 is formatted as 0.
    return toOctal3(static_cast<uint16_t>(value & 0xFF));
}

// The transponder an entry's groups name, when the site holds it and its COBS is the site's.
std::shared_ptr<Transponder> transponderOf(const COBS *site, int cobs, int lcc, int transponder)
{
    // An entry naming another COBS finds nothing, even when the numbers would match inside this
    // site.
    if (site == nullptr || cobs != site->getAddress())
        return nullptr;
    const std::shared_ptr<LCC> found = site->getLCC(lcc);
    return found ? found->getTransponder(static_cast<uint8_t>(transponder)) : nullptr;
}

} // namespace

std::string cobsEntry(int cobs)
{
    return group(cobs) + "/0/000/000";
}

std::string lccEntry(int cobs, int lcc)
{
    // The LCC group is not padded: cobs 1 with LCC 3 gives the COBS group, then "/3/000/000".
    return group(cobs) + "/" + std::to_string(lcc) + "/000/000";
}

std::string transponderEntry(int cobs, int lcc, int transponder)
{
    return group(cobs) + "/" + std::to_string(lcc) + "/" + group(transponder) + "/000";
}

std::string deviceEntry(int cobs, int lcc, int transponder, int device)
{
    return group(cobs) + "/" + std::to_string(lcc) + "/" + group(transponder) + "/" + group(device);
}

EntryList lccEntries(const COBS *site, int cobs, int rememberedLcc)
{
    EntryList list;
    if (site == nullptr)
        return list;
    const int count = site->getLCCCount();
    list.enabled = count > 0;
    // Orders run from 1 to the count, inclusive.
    for (int order = 1; order <= count; ++order) {
        const std::shared_ptr<LCC> lcc = site->getLCCByOrder(order);
        // A missing LCC and LCC 0 are both skipped.
        if (!lcc || lcc->getNumber() == 0)
            continue;
        // Only the first matching LCC is selected, and its index is taken before the push.
        if (lcc->getNumber() == rememberedLcc && list.selected < 0)
            list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(lccEntry(cobs, lcc->getNumber()));
    }
    if (list.selected < 0 && !list.entries.empty())
        list.selected = 0;
    return list;
}

EntryList transponderEntries(const COBS *site, int cobs, int lcc)
{
    EntryList list;
    const std::shared_ptr<LCC> found = site ? site->getLCC(lcc) : nullptr;
    if (!found)
        return list;
    const int count = found->getTransponderCount();
    list.enabled = count > 0;
    for (int order = 1; order <= count; ++order) {
        const std::shared_ptr<Transponder> transponder = found->getTransponderByOrder(order);
        // Transponders at address 0 are skipped. No entry is selected, so selected stays -1.
        if (transponder && transponder->getAddress() != 0)
            list.entries.push_back(transponderEntry(cobs, lcc, transponder->getAddress()));
    }
    return list;
}

EntryList deviceEntries(const COBS *site, int cobs, int lcc, int transponder, int preselect)
{
    EntryList list;
    const std::shared_ptr<Transponder> found = transponderOf(site, cobs, lcc, transponder);
    if (!found)
        return list;
    // This is enabled by the transponder's sign count, not by the number of entries added below.
    list.enabled = found->getSignCount() > 0;
    for (int device = firstDevice; device <= lastDevice; ++device) {
        const auto address = static_cast<uint8_t>(device);
        // A device appears only when both a static and a dynamic sign sit at its address.
        if (found->getStaticSign(address) == nullptr || found->getDynamicSign(address) == nullptr)
            continue;
        if (device == preselect)
            list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(deviceEntry(cobs, lcc, transponder, device));
    }
    // Since preselect 255 never matches an address from 1 to 254, "Select All" is the only
    // selection in this case.
    if (preselect == allDevices) {
        list.selected = static_cast<int>(list.entries.size());
        list.entries.push_back(selectAll);
    }
    // When nothing matched, the first entry is selected; an empty list keeps -1.
    if (list.selected < 0 && !list.entries.empty())
        list.selected = 0;
    return list;
}

DeviceInformation deviceInformation(const COBS *site, bool listEnabled, const std::string &entry)
{
    DeviceInformation shown;
    if (!listEnabled)
        return shown;
    shown.electronicAddress = entry;
    uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
    // An entry that does not parse keeps the entry text as its address and the placeholders for
    // everything else.
    if (!parseElectronicAddress(entry, cobs, lcc, transponder, device))
        return shown;
    const std::shared_ptr<Transponder> found = transponderOf(site, cobs, lcc, transponder);
    const StaticSign *sign = found ? found->getStaticSign(device) : nullptr;
    if (sign == nullptr)
        return shown;
    shown.type = sign->getMnemonic();
    // sfNone marks a type the catalogue has no family for.
    shown.typeUnknown = sign->getSignFamily() == sfNone;
    shown.geographicAddress = sign->getGeographicAddress();
    shown.serialNumber = sign->getSerialNumber();
    return shown;
}

int deviceAddressOf(const std::string &entry)
{
    uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
    // "Select All" is matched by text before parsing, and any text that does not parse also gives
    // 255.
    if (entry == selectAll || !parseElectronicAddress(entry, cobs, lcc, transponder, device))
        return allDevices;
    return device;
}

} // namespace AddressLists
