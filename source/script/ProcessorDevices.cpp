// The device table statements: SETDEVICE defines the devices the script tests, the IS tests and
// the VMS queries read them, SETVMSCIEMODE changes a CIE sign's mode.
#include "script/Processor.h"

#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/settings/Signaller.h"
#include "devices/DynamicSign.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS4.h"
#include "devices/StaticVMS.h"
#include "devices/StaticVMSCIE.h"
#include "script/IpStationText.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"

#include <algorithm>
#include <cctype>

namespace {

// These are the getProtocol values that deviceTypeFor maps to a device kind. Any other number
// makes no device, and so does the -1 used for a type missing from the VMS list.
constexpr int vmsSetProtocol = 0;
constexpr int vmsMultiMessageProtocol = 1;
constexpr int vmsCieProtocol = 2;
// requireCieMode accepts modes 0 to this value inclusive, so 3 and -1 both throw.
constexpr int maximumCieMode = 2;
// requireDeviceAddress accepts this range of the full 32-bit value. setDevice instead truncates to
// eight bits and then rejects only 0 and 255.
constexpr int32_t firstDeviceAddress = 1;
constexpr int32_t lastDeviceAddress = 254;
// Only a type written exactly so is a CIE sign whose mode can be read or set.
const char *const cieMnemonic = "VMS_CIE";

// Looks up transponder 0 of LCC 0 without creating anything. It gives null when LCC 0 is missing,
// so every query on an empty site finds no device.
std::shared_ptr<Transponder> scriptTransponder()
{
    const auto lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// LCC 0 and its transponder 0, made when missing.
std::shared_ptr<Transponder> makeScriptTransponder()
{
    // Each missing level is added before it is read back, so lcc is never null below, and the
    // transponder is present by the time it is returned.
    COBS &site = *COBS::getInstance();
    if (!site.getLCC(0))
        site.addLCC(0, "UNKNOWN");
    const auto lcc = site.getLCC(0);
    if (!lcc->getTransponder(0))
        lcc->addTransponder(0, "UNKNOWN");
    return lcc->getTransponder(0);
}

// The device kind SETDEVICE makes for a catalogue type, or false for a family that makes none.
bool deviceTypeFor(const std::string &type, DeviceFactory::DeviceType &kind)
{
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    // MS3, MS4 and every other family fall to the default case and make no device.
    switch (catalogue.getSignFamily(type)) {
    case sfEMI:
        kind = DeviceFactory::DeviceType::EMI;
        return true;
    case sfEMS:
        kind = DeviceFactory::DeviceType::EMS;
        return true;
    case sfEMI94xx:
        kind = DeviceFactory::DeviceType::EMI94xx;
        return true;
    case sfVMS: {
        const auto vms = catalogue.findVariMessageSign(type);
        // A VMS type missing from the VMS list reads as protocol -1, which returns false like any
        // number other than 0, 1 or 2.
        const int protocol = vms ? vms->getProtocol() : -1;
        // kind is written even when the result is false: protocol 5 leaves VMSCIE in kind, so
        // callers must test the return value before using it.
        kind = protocol == vmsSetProtocol            ? DeviceFactory::DeviceType::VMSSET
               : protocol == vmsMultiMessageProtocol ? DeviceFactory::DeviceType::VMSMM
                                                     : DeviceFactory::DeviceType::VMSCIE;
        return protocol == vmsSetProtocol || protocol == vmsMultiMessageProtocol ||
               protocol == vmsCieProtocol;
    }
    default:
        return false;
    }
}

// True only for a VMS type whose protocol maps to no device. For such a type setDevice leaves the
// address untouched instead of clearing it.
bool isVmsOfUnknownProtocol(const std::string &type)
{
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    DeviceFactory::DeviceType kind;
    return catalogue.getSignFamily(type) == sfVMS && !deviceTypeFor(type, kind);
}

// The four lists SETDEVICE looks a type up in; MS3 and MS4 types are not among them.
bool isKnownType(const std::string &type)
{
    // A type passes if any of the four lists knows it. A type that passes here but makes no device
    // leads setDevice to remove the device at that place.
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    return catalogue.findMatrixIndicator(type) || catalogue.findMessageSign(type) ||
           catalogue.findVariMessageSign(type) || catalogue.findIntelligentIndicator(type);
}

// Holds the three texts of a SETDEVICE line after variable expansion.
struct Definition {
    std::string type;
    std::string geographicAddress;
    std::string serialNumber;
};

// Builds the factory entry shared by both SETDEVICE forms. The caller adds the address or the
// station name.
DeviceFactory::Entry entryFor(const Definition &definition, DeviceFactory::DeviceType kind)
{
    DeviceFactory::Entry entry;
    entry.type = kind;
    entry.family = ConfigurationManager::getInstance()->getSignFamily(definition.type);
    // The type as the script wrote it, whatever the catalogue's letter case.
    entry.mnemonic = definition.type;
    entry.geographicAddress = definition.geographicAddress;
    entry.serialNumber = definition.serialNumber;
    return entry;
}

// What the IS tests ask: the configured class and the catalogue family of its type.
template <class Configured> int32_t isKind(const StaticSign *sign, SignFamily family)
{
    // Gives 1 only when the configured object is of the given class and the catalogue puts its
    // mnemonic in the family. A null sign fails the cast and gives 0.
    return dynamic_cast<const Configured *>(sign) &&
                   ConfigurationManager::getInstance()->getSignFamily(sign->getMnemonic()) == family
               ? 1
               : 0;
}

// These are the six configured classes ISSIGNTYPE accepts. A sign of any other class never matches
// a type.
bool isKnownClass(const StaticSign *sign)
{
    return dynamic_cast<const StaticEMI *>(sign) || dynamic_cast<const StaticEMS *>(sign) ||
           dynamic_cast<const StaticVMS *>(sign) || dynamic_cast<const StaticMS3 *>(sign) ||
           dynamic_cast<const StaticMS4 *>(sign) || dynamic_cast<const StaticEMI94xx *>(sign);
}

std::string upperCase(std::string text)
{
    // Converting through unsigned char keeps std::toupper defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

int32_t signTypeMatches(const StaticSign *sign, const std::string &type)
{
    // Both sides are upper-cased, so a sign configured as vms_a matches a test for VMS_A.
    return isKnownClass(sign) && upperCase(sign->getMnemonic()) == upperCase(type) ? 1 : 0;
}

// Returns the catalogue's protocol number for a configured StaticVMS whose type the catalogue
// places in the VMS family. It returns -1 when there is no VMS entry or the family test fails.
int32_t vmsProtocolOf(const StaticSign *sign)
{
    const std::string mnemonic = dynamic_cast<const StaticVMS *>(sign) ? sign->getMnemonic() : std::string();
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    if (catalogue.getSignFamily(mnemonic) != sfVMS)
        return -1;
    const auto vms = catalogue.findVariMessageSign(mnemonic);
    return vms ? vms->getProtocol() : -1;
}

// The configured and live devices of the script's table at one address or under one station.
struct DevicePair {
    // Either pointer may be null, when there is no transponder or nothing is configured at that
    // place.
    const StaticSign *configured = nullptr;
    DynamicSign *live = nullptr;
};

// Both halves are read at the same address, so the configured sign and its live counterpart always
// come from one slot.
DevicePair pairAt(uint8_t address)
{
    const auto transponder = scriptTransponder();
    return transponder ? DevicePair{transponder->getStaticSign(address), transponder->getDynamicSign(address)}
                       : DevicePair{};
}

DevicePair pairNamed(const std::string &station)
{
    const auto transponder = scriptTransponder();
    return transponder ? DevicePair{transponder->getStaticSignByName(station),
                                    transponder->getDynamicSignByName(station)}
                       : DevicePair{};
}

// The CIE sign of a pair, or null when the pair is not one.
DynamicVMSCIE *ciePair(const DevicePair &pair)
{
    // Both halves must agree: a StaticVMSCIE whose live device is of another class still gives
    // null.
    return dynamic_cast<const StaticVMSCIE *>(pair.configured) ? dynamic_cast<DynamicVMSCIE *>(pair.live)
                                                               : nullptr;
}

int32_t cieModeOf(const DevicePair &pair)
{
    DynamicVMSCIE *cie = ciePair(pair);
    // Gives -1 for a pair that is not a CIE sign. It also gives -1 for a CIE pair whose type
    // differs from VMS_CIE in any letter, because this comparison, unlike signTypeMatches, is
    // case-sensitive.
    return cie && pair.configured->getMnemonic() == cieMnemonic ? cie->getCieMode() : -1;
}

// Sets the mode of a CIE pair (of a type written exactly "VMS_CIE"; another changes nothing);
// false when the pair is no CIE sign. Without LCC 0 there is nothing to set and nothing fails.
bool applyCieMode(const DevicePair &pair, int32_t mode)
{
    // This returns true before the pair is examined, so SETVMSCIEMODE succeeds without effect on a
    // site with no LCC 0.
    if (!COBS::getInstance()->getLCC(0))
        return true;
    DynamicVMSCIE *cie = ciePair(pair);
    if (!cie)
        return false;
    if (pair.configured->getMnemonic() == cieMnemonic)
        cie->setCieMode(mode);
    return true;
}

void requireDeviceAddress(int32_t address)
{
    // 0 and 255 throw, while 1 and 254 pass. The test sees the full 32-bit value, so 257 throws
    // here even though it would wrap to 1 in signAt.
    if (address < firstDeviceAddress || address > lastDeviceAddress)
        throw RuntimeException(ScriptError::AddressOutOfRange);
}

void requireCieMode(int32_t mode)
{
    if (mode < 0 || mode > maximumCieMode)
        throw RuntimeException(ScriptError::CieModeOutOfRange);
}

// The IS tests and GETVMSPROTOCOL use the address's low eight bits without a range test.
const StaticSign *signAt(int32_t address)
{
    // Example: 257 becomes 1 and reads the sign at address 1.
    return pairAt(static_cast<uint8_t>(address)).configured;
}

const StaticSign *signNamed(const std::string &station)
{
    return pairNamed(station).configured;
}

// Runs requireIpStation on the station before the lookup. The by-name IS tests use this form,
// while ISSIGNTYPE by name does not.
const StaticSign *signNamedChecked(const std::string &station)
{
    requireIpStation(station);
    return signNamed(station);
}

} // namespace

void Processor::setDevice(int32_t address, const std::string &type, const std::string &geographicAddress,
                          const std::string &serialNumber)
{
    const Definition definition{expandText(type), expandText(geographicAddress), expandText(serialNumber)};
    // Only the low eight bits count: 256 becomes 0 and 511 becomes 255, so both are rejected,
    // while 257 becomes 1 and is accepted.
    const uint8_t at = static_cast<uint8_t>(address);
    if (at == 0 || at == 0xFF)
        throw RuntimeException(ScriptError::AddressOutOfRange);
    // The type is checked before the transponder is made, so an unknown type leaves the site
    // unchanged.
    if (!isKnownType(definition.type))
        throw RuntimeException(formatScriptError(ScriptError::SignTypeUnknown, definition.type.c_str()));
    // Creates LCC 0 and transponder 0 on first use, so the factory has a place for the device.
    const auto transponder = makeScriptTransponder();
    DeviceFactory::DeviceType kind;
    // A type that deviceTypeFor maps gets a device made at the address. Any other known type
    // removes both the configured and the live device there, except a VMS of an unmapped protocol,
    // which changes nothing.
    if (deviceTypeFor(definition.type, kind)) {
        DeviceFactory::Entry entry = entryFor(definition, kind);
        entry.address = at;
        DeviceFactory::create(*transponder, entry);
    } else if (!isVmsOfUnknownProtocol(definition.type)) {
        transponder->removeStaticSign(at);
        transponder->removeDynamicSign(at);
    }
    // Sent: the main window refreshes its device controls before the script goes on.
    Signaller::getInstance()->requestSetDevice();
    setState(ProcessorState::LineDone);
}

void Processor::setDeviceIp(const std::string &station, const std::string &type,
                            const std::string &geographicAddress, const std::string &serialNumber)
{
    const Definition definition{expandText(type), expandText(geographicAddress), expandText(serialNumber)};
    // The station is checked after the texts are expanded but before the type, so a bad station is
    // reported ahead of an unknown type.
    requireIpStation(station);
    if (!isKnownType(definition.type))
        throw RuntimeException(formatScriptError(ScriptError::SignTypeUnknown, definition.type.c_str()));
    const auto transponder = makeScriptTransponder();
    DeviceFactory::DeviceType kind;
    if (deviceTypeFor(definition.type, kind)) {
        // These are read before create, so the device made for the station keeps the connected
        // flag of whatever live device held the station before. A station not present until now
        // starts disconnected.
        const DynamicSign *old = transponder->getDynamicSignByName(station);
        const bool connected = old && old->isConnected();
        DeviceFactory::Entry entry = entryFor(definition, kind);
        entry.name = station;
        // When create returns null, no flag is set.
        if (DynamicSign *made = DeviceFactory::create(*transponder, entry))
            made->setConnected(connected);
    } else if (!isVmsOfUnknownProtocol(definition.type)) {
        transponder->removeStaticSignByName(station);
        transponder->removeDynamicSignByName(station);
        // The station leaves the table stopped and disconnected, not running on unseen. Its thread
        // is waited for with no lock held.
        if (IpSecondaryStation *removed = m_ipSlaves ? m_ipSlaves->find(station) : nullptr) {
            removed->stop(StationStopMs);
            removed->disconnect();
        }
        // The station is dropped from the list of IP slaves even when find returned nothing.
        if (m_ipSlaves)
            m_ipSlaves->removeAddress(station);
    }
    // Like setDevice, it asks the main window to refresh, here for this one station.
    Signaller::getInstance()->requestSetIpDevice(station);
    setState(ProcessorState::LineDone);
}

int32_t Processor::isSignType(int32_t address, const std::string &type)
{
    // Returns 1 or 0 and needs no range test: the address wraps to eight bits, and without LCC 0
    // the answer is 0.
    return signTypeMatches(signAt(address), expandText(type));
}

int32_t Processor::isSignTypeIp(const std::string &station, const std::string &type)
{
    // Any text may name the station here: one that is no IP address simply finds nothing.
    return signTypeMatches(signNamed(station), expandText(type));
}

int32_t Processor::isEmi(int32_t address)
{
    // All the address IS tests go through signAt, so out-of-range addresses wrap instead of
    // throwing, and a site without LCC 0 answers 0.
    return isKind<StaticEMI>(signAt(address), sfEMI);
}

int32_t Processor::isEmiIp(const std::string &station)
{
    return isKind<StaticEMI>(signNamedChecked(station), sfEMI);
}

int32_t Processor::isEms(int32_t address)
{
    return isKind<StaticEMS>(signAt(address), sfEMS);
}

int32_t Processor::isEmsIp(const std::string &station)
{
    return isKind<StaticEMS>(signNamedChecked(station), sfEMS);
}

int32_t Processor::isVms(int32_t address)
{
    return isKind<StaticVMS>(signAt(address), sfVMS);
}

int32_t Processor::isVmsIp(const std::string &station)
{
    return isKind<StaticVMS>(signNamedChecked(station), sfVMS);
}

int32_t Processor::isMs3(int32_t address)
{
    return isKind<StaticMS3>(signAt(address), sfMS3);
}

int32_t Processor::isMs3Ip(const std::string &station)
{
    return isKind<StaticMS3>(signNamedChecked(station), sfMS3);
}

int32_t Processor::isMs4(int32_t address)
{
    return isKind<StaticMS4>(signAt(address), sfMS4);
}

int32_t Processor::isMs4Ip(const std::string &station)
{
    return isKind<StaticMS4>(signNamedChecked(station), sfMS4);
}

int32_t Processor::isEmi94xx(int32_t address)
{
    return isKind<StaticEMI94xx>(signAt(address), sfEMI94xx);
}

int32_t Processor::isEmi94xxIp(const std::string &station)
{
    return isKind<StaticEMI94xx>(signNamedChecked(station), sfEMI94xx);
}

int32_t Processor::getVmsProtocol(int32_t address)
{
    // Gives -1 without LCC 0. Otherwise it gives the protocol of the configured VMS at the wrapped
    // address, or -1.
    return COBS::getInstance()->getLCC(0) ? vmsProtocolOf(signAt(address)) : -1;
}

int32_t Processor::getVmsProtocolIp(const std::string &station)
{
    requireIpStation(station);
    return COBS::getInstance()->getLCC(0) ? vmsProtocolOf(signNamed(station)) : -1;
}

int32_t Processor::getCieType(int32_t address)
{
    // Unlike the IS tests, this rejects addresses outside 1 to 254 before any lookup.
    requireDeviceAddress(address);
    return cieModeOf(pairAt(static_cast<uint8_t>(address)));
}

int32_t Processor::getCieTypeIp(const std::string &station)
{
    requireIpStation(station);
    return cieModeOf(pairNamed(station));
}

void Processor::setVmsCieMode(int32_t address, int32_t mode)
{
    // Address and mode are both range-checked before anything is looked up, so a bad mode throws
    // even on a site without LCC 0.
    requireDeviceAddress(address);
    requireCieMode(mode);
    const uint8_t at = static_cast<uint8_t>(address);
    if (!applyCieMode(pairAt(at), mode))
        throw RuntimeException(ScriptError::VmsCieNotConfiguredPrefix + toOctal3(at) +
                               ScriptError::VmsCieNotConfiguredSuffix);
    setState(ProcessorState::LineDone);
}

void Processor::setVmsCieModeIp(const std::string &station, int32_t mode)
{
    requireIpStation(station);
    requireCieMode(mode);
    // A pair that is not a CIE sign is reported with the station text itself.
    if (!applyCieMode(pairNamed(station), mode))
        throw RuntimeException(formatScriptError(ScriptError::IpAddressNotVmsCie, station.c_str()));
    setState(ProcessorState::LineDone);
}
