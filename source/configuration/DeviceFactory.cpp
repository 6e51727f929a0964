#include "configuration/DeviceFactory.h"

#include "configuration/Transponder.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/DynamicVMSMM.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMSCIE.h"
#include "devices/StaticVMSMM.h"
#include "devices/StaticVMSSET.h"

#include <typeinfo>

namespace {

using Entry = DeviceFactory::Entry;
using DeviceType = DeviceFactory::DeviceType;

template <class Configured> std::unique_ptr<StaticSign> configured(Transponder &transponder, const Entry &e)
{
    if (e.name.empty())
        return std::make_unique<Configured>(&transponder, e.address, e.geographicAddress, e.family,
                                            e.mnemonic, e.serialNumber);
    return std::make_unique<Configured>(&transponder, e.geographicAddress, e.family, e.mnemonic,
                                        e.serialNumber, e.name);
}

// New IP devices start not connected.
template <class Live> std::unique_ptr<DynamicSign> live(Transponder &transponder, const Entry &e)
{
    if (e.name.empty())
        return std::make_unique<Live>(&transponder, e.address);
    return std::make_unique<Live>(&transponder, e.name, false);
}

// An indicator of the signal device file keeps its default SAC.
std::unique_ptr<DynamicSign> liveEmi(Transponder &transponder, const Entry &e)
{
    if (e.name.empty() && e.defaultSac >= 0)
        return std::make_unique<DynamicEMI>(&transponder, e.address, e.defaultSac);
    return live<DynamicEMI>(transponder, e);
}

template <class Class, class Base> bool isClass(const Base &device)
{
    return typeid(device) == typeid(Class);
}

std::string noEmiMnemonic(const StaticSign &)
{
    return {};
}

struct Row {
    DeviceType type;
    std::unique_ptr<StaticSign> (*makeConfigured)(Transponder &, const Entry &);
    std::unique_ptr<DynamicSign> (*makeLive)(Transponder &, const Entry &);
    bool (*isConfiguredClass)(const StaticSign &);
    bool (*isLiveClass)(const DynamicSign &);
    std::string (*emiMnemonic)(const StaticSign &);
};

template <class Configured, class Live> constexpr Row onePart(DeviceType type)
{
    return {type,
            configured<Configured>,
            live<Live>,
            isClass<Configured, StaticSign>,
            isClass<Live, DynamicSign>,
            noEmiMnemonic};
}

const Row rows[] = {
    {DeviceType::EMI, configured<StaticEMI>, liveEmi, isClass<StaticEMI, StaticSign>,
     isClass<DynamicEMI, DynamicSign>, noEmiMnemonic},
    onePart<StaticEMS, DynamicEMS>(DeviceType::EMS),
    onePart<StaticVMSSET, DynamicVMSSET>(DeviceType::VMSSET),
    onePart<StaticVMSMM, DynamicVMSMM>(DeviceType::VMSMM),
    onePart<StaticVMSCIE, DynamicVMSCIE>(DeviceType::VMSCIE),
};

const Row *rowOf(DeviceType type)
{
    for (const Row &row : rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

} // namespace

bool DeviceFactory::hasType(DeviceType type)
{
    return rowOf(type) != nullptr;
}

bool DeviceFactory::isTwoPart(DeviceType type)
{
    return type == DeviceType::MS3Normal || type == DeviceType::MS3Int || type == DeviceType::MS4Normal ||
           type == DeviceType::MS4Int;
}

std::unique_ptr<StaticSign> DeviceFactory::makeConfigured(Transponder &transponder, const Entry &entry)
{
    const Row *row = rowOf(entry.type);
    return row != nullptr ? row->makeConfigured(transponder, entry) : nullptr;
}

std::unique_ptr<DynamicSign> DeviceFactory::makeLive(Transponder &transponder, const Entry &entry)
{
    const Row *row = rowOf(entry.type);
    return row != nullptr ? row->makeLive(transponder, entry) : nullptr;
}

DynamicSign *DeviceFactory::create(Transponder &transponder, const Entry &entry)
{
    const Row *row = rowOf(entry.type);
    if (row == nullptr)
        return nullptr;
    const bool twoPart = isTwoPart(entry.type);
    const bool byName = !entry.name.empty();
    // Some live kinds read their configured description from the transponder while they are made,
    // so the configured one is registered first.
    std::unique_ptr<StaticSign> configured = row->makeConfigured(transponder, entry);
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
    transponder.adoptDevices(std::move(configured), std::move(live));
    return device;
}

void DeviceFactory::createMissing(Transponder &transponder, const Entry &entry)
{
    const Row *row = rowOf(entry.type);
    if (row == nullptr)
        return;
    const StaticSign *configured = transponder.getStaticSign(entry.address);
    if (configured == nullptr || !row->isConfiguredClass(*configured)) {
        std::unique_ptr<StaticSign> made = row->makeConfigured(transponder, entry);
        transponder.addStaticSign(made.get());
        transponder.adoptDevices(std::move(made), nullptr);
    }
    const DynamicSign *live = transponder.getDynamicSign(entry.address);
    if (live == nullptr || !row->isLiveClass(*live)) {
        std::unique_ptr<DynamicSign> made = row->makeLive(transponder, entry);
        transponder.addDynamicSign(made.get());
        transponder.adoptDevices(nullptr, std::move(made));
    }
}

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

std::string DeviceFactory::emiMnemonicOf(const StaticSign &configured)
{
    for (const Row &row : rows)
        if (row.isConfiguredClass(configured))
            return row.emiMnemonic(configured);
    return {};
}
