/*
 * Turns one request from the sign configuration dialog into changes on transponder 0 of LCC 0.
 * actionFor maps the sign family, with the VMS catalogue protocol or the integrated EMI kind, to a
 * device type, and decides whether to create, remove or do nothing. configureAtAddress and
 * configureByName share that choice and differ in keying the device by RS485 address or by IP
 * name. Creation goes through DeviceFactory with an Entry built from the request, and a CIE VMS
 * then gets its mode. checkIpRequest only returns messages and never touches the site.
 */
#include "configuration/SignConfigurator.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/settings/Validation.h"
#include "devices/DynamicSign.h"
#include "devices/DynamicVMSCIE.h"

namespace signConfig {

namespace {

using DeviceType = DeviceFactory::DeviceType;

constexpr const char *addressDisplaySuffix = " Dec";

bool isTwoPartFamily(int family)
{
    return family == sfMS3 || family == sfMS4;
}

const char *signName(int family)
{
    return family == sfMS3 ? "MS3" : "MS4";
}

// The parsed address and port are discarded; only whether the text parses matters.
bool isIpAddressAndPort(const std::string &text)
{
    uint32_t address = 0;
    uint16_t port = 0;
    return parseIpAddressAndPort(text, address, port);
}

int vmsProtocolOf(const std::string &mnemonic)
{
    const auto record = ConfigurationManager::getInstance()->findVariMessageSign(mnemonic);
    // A mnemonic missing from the catalogue gives -1, which actionFor treats as an unknown
    // protocol, so nothing is done.
    return record ? record->getProtocol() : -1;
}

bool isIntegrated(const Request &request)
{
    // The EMI type counts only while its field is enabled, so an EMI94xx left in a disabled field
    // gives the normal MS3 or MS4 type.
    return request.emiTypeEnabled && request.emiType == integratedEmiType;
}

// Transponder 0 of LCC 0, both made when missing.
std::shared_ptr<Transponder> siteTransponder()
{
    COBS *cobs = COBS::getInstance();
    std::shared_ptr<LCC> lcc = cobs->getLCC(0);
    // getLCC is asked again after addLCC; a null result still means there is nothing to configure.
    if (!lcc) {
        cobs->addLCC(0, unknownName);
        lcc = cobs->getLCC(0);
    }
    if (!lcc)
        return nullptr;
    std::shared_ptr<Transponder> transponder = lcc->getTransponder(0);
    if (!transponder) {
        lcc->addTransponder(0, unknownName);
        transponder = lcc->getTransponder(0);
    }
    return transponder;
}

// The EMI type must name an indicator; MS3 and MS4 differ only in the text of the warning.
bool emiTypeMissing(const Request &request, Result &result)
{
    // rfind at position 0 is a starts-with test: EMI445 and EMI94xx pass, while an empty type or
    // Not Configured does not.
    if (request.emiType.rfind("EMI", 0) == 0)
        return false;
    result = {Outcome::warning,
              std::string("Please select the EMI type of the ") + signName(request.family) + " Sign!"};
    return true;
}

DeviceFactory::Entry entryOf(const Request &request, DeviceType type)
{
    // The address and name fields are left for the caller, which sets the serial pair or the IP
    // pair.
    DeviceFactory::Entry entry;
    entry.type = type;
    entry.family = request.family;
    entry.mnemonic = request.mnemonic;
    entry.geographicAddress = request.geographicAddress;
    entry.serialNumber = request.serialNumber;
    entry.emiMnemonic = request.emiType;
    return entry;
}

void setCieMode(DynamicSign *device, DeviceType type, int mode)
{
    // Only a VMSCIE device takes a mode; a null device or one of another class is left alone.
    if (type != DeviceType::VMSCIE)
        return;
    if (auto *cie = dynamic_cast<DynamicVMSCIE *>(device))
        cie->setCieMode(mode);
}

} // namespace

const std::vector<std::string> &emiTypes()
{
    static const std::vector<std::string> types = {"EMI442", "EMI443", "EMI444",         "EMI445",
                                                   "EMI446", "EMI447", integratedEmiType};
    return types;
}

const std::vector<std::string> &cieModes()
{
    static const std::vector<std::string> modes = {"DECODE", "NMCS1", "TRANS"};
    return modes;
}

// type is written only when the result is create, so callers start it value-initialised. Example:
// sfVMS with protocol 2 gives VMSCIE and create; with protocol -1 it gives nothing and leaves type
// untouched.
Action actionFor(int family, int vmsProtocol, bool integrated, DeviceType &type)
{
    switch (family) {
    case sfEMI:
        type = DeviceType::EMI;
        return Action::create;
    case sfEMS:
        type = DeviceType::EMS;
        return Action::create;
    case sfMS3:
        type = integrated ? DeviceType::MS3Int : DeviceType::MS3Normal;
        return Action::create;
    case sfMS4:
        type = integrated ? DeviceType::MS4Int : DeviceType::MS4Normal;
        return Action::create;
    case sfVMS:
        switch (vmsProtocol) {
        case 0:
            type = DeviceType::VMSSET;
            return Action::create;
        case 1:
            type = DeviceType::VMSMM;
            return Action::create;
        case 2:
            type = DeviceType::VMSCIE;
            return Action::create;
        default:
            return Action::nothing;
        }
    case sfEMI94xx:
        type = DeviceType::EMI94xx;
        return Action::create;
    default:
        return Action::remove;
    }
}

int addressFromDisplay(const std::string &text)
{
    // Example: "12 Dec" loses the suffix, leaving "12", which parses to 12. "300 Dec" fails the
    // range, and "12" has no suffix to find, so both give 1.
    const std::size_t suffix = text.find(addressDisplaySuffix);
    if (suffix == std::string::npos)
        return 1;
    std::string digits = text;
    digits.erase(suffix, std::char_traits<char>::length(addressDisplaySuffix));
    int address = 0;
    if (!parseDecimalInRange(digits, address, 1, 255))
        return 1;
    return address;
}

int wrapAddress(int address)
{
    // Example: 255 becomes 1 and 0 becomes 254; values in range pass through unchanged.
    if (address > maxAddress)
        return minAddress;
    if (address < minAddress)
        return maxAddress;
    return address;
}

int nextAddress(int address)
{
    // Any address at or above 254 gives 1, so 255 does too.
    return address >= maxAddress ? minAddress : address + 1;
}

Result checkIpRequest(const Request &request, int broadcastMethod, const std::string &multicastAddress)
{
    // Only method 1 is treated as UDP; any other value skips both multicast comparisons.
    const bool udp = broadcastMethod == 1;
    if (!isIpAddressAndPort(request.name)) {
        // An unset IP paired with Not Configured is not an error: there is simply nothing to do.
        if (request.name == notSpecified && request.mnemonic == notConfigured)
            return {Outcome::nothing, {}};
        return {Outcome::error, "Invalid IP Address, Please input again!"};
    }
    if (udp && request.name == multicastAddress)
        return {Outcome::error, "Device IP Address should NOT be the same as the UDP Multicast IP "
                                "address.\r\nPlease input again!"};
    if (request.emiNameEnabled) {
        if (!isIpAddressAndPort(request.emiName))
            return {Outcome::error, "Invalid IP Address. Please input again!"};
        if (udp && request.emiName == multicastAddress)
            return {Outcome::error,
                    "IP Address of the EMI part should NOT be the same as the UDP Multicast IP "
                    "address.\r\nPlease input again!"};
    }
    // The default Result is done, with no message.
    return {};
}

Result configureAtAddress(const Request &request)
{
    std::shared_ptr<Transponder> transponder = siteTransponder();
    if (!transponder)
        return {Outcome::nothing, {}};
    // The checks below compare the int values; only the configured address is narrowed to a byte.
    const auto address = static_cast<uint8_t>(request.address);
    Result result;
    if (isTwoPartFamily(request.family)) {
        // The clash check runs before the EMI type check, so an equal address is reported even
        // when the type is also missing.
        if (request.address == request.emiAddress)
            return {Outcome::warning, std::string("Please select an address different to that of the ") +
                                          signName(request.family) + " Sign!"};
        if (emiTypeMissing(request, result))
            return result;
    }
    DeviceType type{};
    switch (actionFor(request.family, vmsProtocolOf(request.mnemonic), isIntegrated(request), type)) {
    case Action::create: {
        DeviceFactory::Entry entry = entryOf(request, type);
        entry.address = address;
        entry.emiAddress = static_cast<uint8_t>(request.emiAddress);
        setCieMode(DeviceFactory::create(*transponder, entry), type, request.cieMode);
        break;
    }
    case Action::remove:
        // Both the static and the dynamic sign at the address are removed, whichever exists.
        transponder->removeStaticSign(address);
        transponder->removeDynamicSign(address);
        break;
    case Action::nothing:
        break;
    }
    return result;
}

Result configureByName(const Request &request)
{
    std::shared_ptr<Transponder> transponder = siteTransponder();
    if (!transponder)
        return {Outcome::nothing, {}};
    // The old device's connection state is read before create runs, while the name still finds the
    // device being replaced.
    const DynamicSign *replaced = transponder->getDynamicSignByName(request.name);
    const bool connected = replaced != nullptr && replaced->isConnected();
    Result result;
    if (isTwoPartFamily(request.family)) {
        if (request.emiName == request.name)
            return {Outcome::warning, std::string("Please input an IP address different to that of the ") +
                                          signName(request.family) + " Sign!"};
        if (emiTypeMissing(request, result))
            return result;
    }
    DeviceType type{};
    switch (actionFor(request.family, vmsProtocolOf(request.mnemonic), isIntegrated(request), type)) {
    case Action::create: {
        DeviceFactory::Entry entry = entryOf(request, type);
        entry.name = request.name;
        entry.emiName = request.emiName;
        DynamicSign *device = DeviceFactory::create(*transponder, entry);
        // Only the connected state is carried over; a device replacing a disconnected one is left
        // as the factory made it.
        if (device != nullptr && connected)
            device->setConnected(true);
        setCieMode(device, type, request.cieMode);
        break;
    }
    case Action::remove:
        transponder->removeStaticSignByName(request.name);
        transponder->removeDynamicSignByName(request.name);
        break;
    case Action::nothing:
        break;
    }
    return result;
}

} // namespace signConfig
