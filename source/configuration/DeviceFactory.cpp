/*
 * Builds the configured description (a StaticSign) and the live device (a DynamicSign) of each
 * device type from one table of rows, each row holding a maker for both halves and an exact-class
 * test for both. create looks up the entry's row, makes and registers the configured half by name
 * or by address (plus the EMI part's name or address for an MS3 or MS4), then does the same for
 * the live half, and finally hands both to the transponder with adoptDevices. createMissing checks
 * only the entry's address and fills in a half that is absent or of another class. typeOf maps a
 * configured object back to its type by the same exact-class tests.
 */
#include "configuration/DeviceFactory.h"

#include "configuration/Transponder.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMI94xx.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicMS3Int.h"
#include "devices/DynamicMS3Normal.h"
#include "devices/DynamicMS4Int.h"
#include "devices/DynamicMS4Normal.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"
#include "devices/StaticVMSCIE.h"
#include "devices/StaticVMSMM.h"
#include "devices/StaticVMSSET.h"

#include <typeinfo>

namespace {

using Entry = DeviceFactory::Entry;
using DeviceType = DeviceFactory::DeviceType;

// An empty name picks the serial constructor, which takes the RS485 address. Any other name picks
// the IP form, which takes the name last and no address.
template <class Configured> std::unique_ptr<StaticSign> configured(Transponder &transponder, const Entry &e)
{
    if (e.name.empty())
        return std::make_unique<Configured>(&transponder, e.address, e.geographicAddress, e.family,
                                            e.mnemonic, e.serialNumber);
    return std::make_unique<Configured>(&transponder, e.geographicAddress, e.family, e.mnemonic,
                                        e.serialNumber, e.name);
}

// A two-part sign takes its EMI part's mnemonic and its address or name before it is registered.
template <class Configured>
std::unique_ptr<StaticSign> twoPartConfigured(Transponder &transponder, const Entry &e)
{
    // The static_cast below is sound because configured<Configured> only ever makes a Configured.
    std::unique_ptr<StaticSign> made = configured<Configured>(transponder, e);
    auto *sign = static_cast<Configured *>(made.get());
    sign->setEmiMnemonic(e.emiMnemonic);
    // The EMI part is identified the same way as the sign itself: by address for a serial entry,
    // by name for an IP one.
    if (e.name.empty())
        sign->setEmiAddress(e.emiAddress);
    else
        sign->setEmiName(e.emiName);
    return made;
}

// New IP devices start not connected.
template <class Live> std::unique_ptr<DynamicSign> live(Transponder &transponder, const Entry &e)
{
    // As in configured, an empty name selects the address constructor; otherwise the name is used.
    if (e.name.empty())
        return std::make_unique<Live>(&transponder, e.address);
    return std::make_unique<Live>(&transponder, e.name, false);
}

// An indicator of the signal device file keeps its default SAC.
std::unique_ptr<DynamicSign> liveEmi(Transponder &transponder, const Entry &e)
{
    // Only a serial entry with a non-negative defaultSac gets the SAC constructor. An entry with
    // defaultSac of -1, or any IP entry, falls through to live<DynamicEMI>.
    if (e.name.empty() && e.defaultSac >= 0)
        return std::make_unique<DynamicEMI>(&transponder, e.address, e.defaultSac);
    return live<DynamicEMI>(transponder, e);
}

template <class Class, class Base> bool isClass(const Base &device)
{
    // Compares exact dynamic types, so an object of a class derived from Class does not count as
    // Class.
    return typeid(device) == typeid(Class);
}

using MakeConfigured = std::unique_ptr<StaticSign> (*)(Transponder &, const Entry &);
using MakeLive = std::unique_ptr<DynamicSign> (*)(Transponder &, const Entry &);

// One table row: the type, how to make each half, and how to recognise each half's class.
struct Row {
    DeviceType type;
    MakeConfigured makeConfigured;
    MakeLive makeLive;
    bool (*isConfiguredClass)(const StaticSign &);
    bool (*isLiveClass)(const DynamicSign &);
};

// The makers default to the plain configured and live templates. Only the EMI row and the two-part
// rows pass their own.
template <class Configured, class Live>
constexpr Row row(DeviceType type, MakeConfigured makeConfigured = configured<Configured>,
                  MakeLive makeLive = live<Live>)
{
    return {type, makeConfigured, makeLive, isClass<Configured, StaticSign>, isClass<Live, DynamicSign>};
}

// One row a device type.
const Row rows[] = {
    row<StaticEMI, DynamicEMI>(DeviceType::EMI, configured<StaticEMI>, liveEmi),
    row<StaticEMS, DynamicEMS>(DeviceType::EMS),
    row<StaticVMSSET, DynamicVMSSET>(DeviceType::VMSSET),
    row<StaticVMSMM, DynamicVMSMM>(DeviceType::VMSMM),
    row<StaticVMSCIE, DynamicVMSCIE>(DeviceType::VMSCIE),
    row<StaticMS3Normal, DynamicMS3Normal>(DeviceType::MS3Normal, twoPartConfigured<StaticMS3Normal>),
    row<StaticMS3Int, DynamicMS3Int>(DeviceType::MS3Int, twoPartConfigured<StaticMS3Int>),
    row<StaticMS4Normal, DynamicMS4Normal>(DeviceType::MS4Normal, twoPartConfigured<StaticMS4Normal>),
    row<StaticMS4Int, DynamicMS4Int>(DeviceType::MS4Int, twoPartConfigured<StaticMS4Int>),
    row<StaticEMI94xx, DynamicEMI94xx>(DeviceType::EMI94xx),
};

// Linear search returning the first row of the type; null tells callers the type has no row.
const Row *rowOf(DeviceType type)
{
    for (const Row &row : rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

} // namespace

bool DeviceFactory::isTwoPart(DeviceType type)
{
    return type == DeviceType::MS3Normal || type == DeviceType::MS3Int || type == DeviceType::MS4Normal ||
           type == DeviceType::MS4Int;
}

DynamicSign *DeviceFactory::create(Transponder &transponder, const Entry &entry)
{
    // A type with no row makes nothing and registers nothing.
    const Row *row = rowOf(entry.type);
    if (row == nullptr)
        return nullptr;
    const bool twoPart = isTwoPart(entry.type);
    const bool byName = !entry.name.empty();
    // Some live kinds read their configured description from the transponder while they are made,
    // so the configured one is registered first.
    std::unique_ptr<StaticSign> configured = row->makeConfigured(transponder, entry);
    // Both halves use the same key kind, chosen once from entry.name.
    if (byName) {
        transponder.addStaticSignByName(configured.get());
        if (twoPart)
            transponder.addStaticSignByEmiName(configured.get(), entry.emiName);
    } else {
        transponder.addStaticSign(configured.get());
        if (twoPart)
            transponder.addStaticSignAt(configured.get(), entry.emiAddress);
    }
    std::unique_ptr<DynamicSign> live = row->makeLive(transponder, entry);
    DynamicSign *device = live.get();
    if (byName) {
        transponder.addDynamicSignByName(device);
        if (twoPart)
            transponder.addDynamicSignByEmiName(device, entry.emiName);
    } else {
        transponder.addDynamicSign(device);
        if (twoPart)
            transponder.addDynamicSignAt(device, entry.emiAddress);
    }
    // Both halves are registered as raw pointers before ownership passes to the transponder. The
    // returned pointer stays usable because the transponder keeps the device.
    transponder.adoptDevices(std::move(configured), std::move(live));
    return device;
}

void DeviceFactory::createMissing(Transponder &transponder, const Entry &entry)
{
    const Row *row = rowOf(entry.type);
    if (row == nullptr)
        return;
    // Only the address is looked up here; the entry's name plays no part in the lookup.
    const StaticSign *configured = transponder.getStaticSign(entry.address);
    // An object of another class at the address counts as missing, so a new one of the row's class
    // is made and registered at that address.
    if (configured == nullptr || !row->isConfiguredClass(*configured)) {
        std::unique_ptr<StaticSign> made = row->makeConfigured(transponder, entry);
        transponder.addStaticSign(made.get());
        // Each half is adopted on its own, with null for the other half, since either may already
        // exist.
        transponder.adoptDevices(std::move(made), nullptr);
    }
    const DynamicSign *live = transponder.getDynamicSign(entry.address);
    if (live == nullptr || !row->isLiveClass(*live)) {
        std::unique_ptr<DynamicSign> made = row->makeLive(transponder, entry);
        transponder.addDynamicSign(made.get());
        transponder.adoptDevices(nullptr, std::move(made));
    }
}

// Classes are matched exactly, so the first matching row is the only one that can match.
bool DeviceFactory::typeOf(const StaticSign &configured, DeviceType &type)
{
    for (const Row &row : rows) {
        if (row.isConfiguredClass(configured)) {
            type = row.type;
            return true;
        }
    }
    return false;
}
