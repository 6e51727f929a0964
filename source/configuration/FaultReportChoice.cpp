/*
 * Turns the Clear Fault Report dialog's texts into fault report codes and lists what the dialog
 * can offer. listDevices scans every device address of one transponder and keeps the live devices
 * of the wanted kind with their mnemonic. signTypeOf re-parses a chosen entry and checks that it
 * belongs to the same LCC and transponder. listAspects collects an indicator type's aspects
 * through the catalogue's drive codes. select turns the chosen texts into codes; only a failed
 * aspect of a signal driver carries fault data, taken from the catalogue.
 */
#include "configuration/FaultReportChoice.h"

#include "configuration/AddressLists.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Validation.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"

namespace FaultReportChoice {

namespace {

// A fault's dialog text and its fault report code.
struct FaultType {
    const char *text;
    int code;
};
// In the order the dialog offers them; the typo is the outstation documentation's own.
const FaultType signalDriverFaults[] = {
    {"Unobtainable", 1},          {aspectFailed, aspectFailedCode}, {"Dimmer Failed", 4},
    {"Amber Flasher Failed", 5},  {"Aspect Undefined", 7},          {"Red Flasher Failed", 10},
    {"Single Lampe Failure", 13},
};

// Device addresses run from 1 to 254. Addresses 0 and 255 are never listed and never accepted in
// an entry.
constexpr int firstDevice = 1;
constexpr int lastDevice = 254;

// Null when there is no site, no such LCC or no such transponder.
std::shared_ptr<Transponder> transponderOf(const COBS *site, int lcc, int transponder)
{
    const std::shared_ptr<LCC> found = site ? site->getLCC(lcc) : nullptr;
    return found ? found->getTransponder(static_cast<uint8_t>(transponder)) : nullptr;
}

// The sign type of the live device of the kind at the address, or empty when there is none.
std::string signTypeAt(const Transponder &transponder, uint8_t address, bool indicators)
{
    // dynamic_cast yields null both for an empty address and for a device of the other kind, so
    // either case gives an empty type.
    DynamicSign *device = transponder.getDynamicSign(address);
    if (indicators) {
        if (const auto *emi = dynamic_cast<const DynamicEMI *>(device))
            return emi->getMnemonic();
    } else if (const auto *ems = dynamic_cast<const DynamicEMS *>(device)) {
        return ems->getMnemonic();
    }
    return {};
}

} // namespace

std::vector<std::string> deviceTypes()
{
    return {messageSign, signalDriver};
}

std::vector<std::string> faultTypes(const std::string &deviceType)
{
    // A message sign is offered only the first fault text, "Unobtainable".
    if (deviceType == messageSign)
        return {signalDriverFaults[0].text};
    if (deviceType == signalDriver) {
        std::vector<std::string> texts;
        for (const FaultType &fault : signalDriverFaults)
            texts.push_back(fault.text);
        return texts;
    }
    // Any other device type offers "N/A" alone.
    return {notApplicable};
}

int deviceTypeCode(const std::string &deviceType)
{
    if (deviceType == messageSign)
        return messageSignCode;
    if (deviceType == signalDriver)
        return signalDriverCode;
    // 0 means no code, which select treats as incomplete.
    return 0;
}

int faultTypeCode(const std::string &faultType)
{
    // The table is searched by text alone, so "Unobtainable" gives 1 whichever device type is
    // chosen, and "N/A" gives 0.
    for (const FaultType &fault : signalDriverFaults)
        if (faultType == fault.text)
            return fault.code;
    return 0;
}

std::vector<Device> listDevices(const COBS *site, int lcc, int transponder, const std::string &deviceType)
{
    std::vector<Device> devices;
    const bool indicators = deviceType == signalDriver;
    if (!indicators && deviceType != messageSign)
        return devices;
    const std::shared_ptr<Transponder> found = transponderOf(site, lcc, transponder);
    if (!found)
        return devices;
    // Ascending scan, so the devices come out in address order.
    for (int address = firstDevice; address <= lastDevice; ++address) {
        std::string type = signTypeAt(*found, static_cast<uint8_t>(address), indicators);
        if (!type.empty())
            devices.push_back({AddressLists::deviceEntry(site->getAddress(), lcc, transponder, address),
                               static_cast<uint8_t>(address), std::move(type)});
    }
    return devices;
}

std::string signTypeOf(const COBS *site, int lcc, int transponder, const std::string &deviceType,
                       const std::string &entry)
{
    uint8_t cobs = 0, entryLcc = 0, entryTransponder = 0, device = 0;
    if (deviceType != signalDriver && deviceType != messageSign)
        return unknownSignType;
    // The entry must parse and name the chosen LCC and transponder with an in-range device. For
    // example, an entry on transponder 2 while transponder 3 is chosen gives "Unknown".
    if (!parseElectronicAddress(entry, cobs, entryLcc, entryTransponder, device) || entryLcc != lcc ||
        entryTransponder != transponder || device < firstDevice || device > lastDevice)
        return unknownSignType;
    const std::shared_ptr<Transponder> found = transponderOf(site, lcc, transponder);
    // A device removed since the list was made now gives "Unknown".
    const std::string type = found ? signTypeAt(*found, device, deviceType == signalDriver) : std::string();
    return type.empty() ? unknownSignType : type;
}

std::vector<std::string> listAspects(const std::string &signType)
{
    std::vector<std::string> aspects;
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const std::shared_ptr<MatrixIndicator> indicator = catalogue->findMatrixIndicator(signType);
    if (!indicator)
        return aspects;
    // Scans every drive code in catalogue order, keeps those of this indicator, and skips any
    // whose aspect the catalogue cannot find for the indicator.
    const int count = catalogue->getAspectDriveCodeCount();
    for (int index = 0; index < count; ++index) {
        const std::shared_ptr<AspectDriveCode> code = catalogue->getAspectDriveCode(index);
        if (!code || code->getIndicatorId() != indicator->getId())
            continue;
        if (const std::shared_ptr<Aspect> aspect =
                catalogue->getIndicatorAspect(indicator->getId(), code->getAspectId()))
            aspects.push_back(aspect->getMnemonic());
    }
    return aspects;
}

Selection select(const std::string &deviceType, const std::string &addressEntry, const std::string &faultType,
                 const std::string &faultData, const std::string &signType)
{
    Selection selection;
    uint8_t cobs = 0, lcc = 0, transponder = 0, device = 0;
    // "N/A" or an entry that does not parse leaves the address at 0, which keeps the selection
    // incomplete.
    if (addressEntry != notApplicable && parseElectronicAddress(addressEntry, cobs, lcc, transponder, device))
        selection.deviceAddress = device;
    selection.deviceType = deviceTypeCode(deviceType);
    selection.faultType = faultTypeCode(faultType);
    // Fault data stays 0 unless a signal driver's aspect failed and the catalogue has a drive code
    // for that aspect on that indicator type.
    if (selection.deviceType == signalDriverCode && selection.faultType == aspectFailedCode) {
        const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
        const std::shared_ptr<MatrixIndicator> indicator = catalogue->findMatrixIndicator(signType);
        const std::shared_ptr<Aspect> aspect = catalogue->findAspect(faultData);
        if (indicator && aspect && catalogue->findAspectDriveCode(indicator->getId(), aspect->getId()))
            selection.faultData = aspect->getSac();
    }
    // The placeholder of a transponder without such devices names no device: nothing to clear.
    selection.complete = selection.deviceType != 0 && selection.faultType != 0 &&
                         selection.deviceAddress >= firstDevice && selection.deviceAddress <= lastDevice &&
                         signType != unknownSignType;
    return selection;
}

} // namespace FaultReportChoice
