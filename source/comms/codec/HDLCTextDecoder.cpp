/*
 * Turns one decoded HDLC message into operator text whose lines end in CR LF. getText reads the CI
 * from the HDLCDecoder and hands over to one text method per message kind. Each method fills local
 * arrays, sized to the decoder's stated maximums, through the matching extractor and returns a
 * fixed "Invalid ..." text when the extractor fails; station status returns the empty text
 * instead. Device names and kinds come from the optional HDLCSiteLookup. When there is no site, or
 * the site does not hold the transponder, per-device bytes are rendered once as EMI and once as
 * EMS.
 */
#include "comms/codec/HDLCTextDecoder.h"

#include "comms/codec/CIMessageCode.h"
#include "comms/codec/HDLCDecoder.h"
#include "core/base/Utilities.h"

#include <array>
#include <vector>

namespace {

// A first address of 0xFF in an address list makes the whole list render as one "ALL" line.
constexpr int allDevices = 0xFF;
// splitEmiStatus reads only bits 0 to 3, so 15 is the largest EMI status it can explain; larger
// values are reported as invalid.
constexpr int emiStatusMaximum = 15;
// Fault type that makes getFaultDataText read the fault data as line hogging.
constexpr int lineHoggingFault = 12;
// Room of the message reject's detail: the detail byte and up to 53 bytes after it.
constexpr int rejectMaxData = 53;

// Returned by getCiName for any code missing from ciNames.
constexpr const char *illegalCi = "Illegal CI";

// One code and its display name; getCiName searches these in table order.
struct CiName {
    uint8_t ci;
    const char *name;
};

// The names of rejected and expected CIs, spelt as the operators know them.
constexpr std::array<CiName, 29> ciNames = {{
    {0x10, "Upate Time"},
    {0x1B, "Request Fault Report"},
    {0x1C, "Request Fault Report Incomplete"},
    {0x1D, "Fault Report Complete"},
    {0x20, "Station Status Request"},
    {0x21, "Station Status Data"},
    {0x22, "Device Software Request Incomplete"},
    {0x23, "Device Software Request"},
    {0x24, "Device Software Reply Incomplete"},
    {0x25, "Device Software Reply Complete"},
    {0x26, "Test Devices Incomplete"},
    {0x27, "Test Devices Complete"},
    {0x28, "Test Results Incomplete"},
    {0x29, "Test Results Complete"},
    {0x2A, "Test Results Complete"},
    {0x36, "Reset"},
    {0x38, "Site Data Incomplete"},
    {0x39, "Site Data Complete"},
    {0x3F, "Message Reject"},
    {0x40, "Set Devices Complete"},
    {0x42, "Request Device Status Data Incomplete"},
    {0x43, "Request Device Status Data Complete"},
    {0x44, "Set Devices Incomplete"},
    {0x45, "Device Status Data Incomplete"},
    {0x46, "Device Status Data Complete"},
    {0x47, "Dim Signals"},
    {0x48, "Bright Signals"},
    {0x49, "Device Data Incomplete"},
    {0x4A, "Device Data Complete"},
}};

// Indexed by character - 0x20 for 0x20 to 0x3F. The ten null slots are '0' to '9', which
// getCharacterName answers from digitNames before it indexes this table.
constexpr std::array<const char *, 32> punctuationNames = {
    "Space",
    "Exclamation mark",
    "Quotation mark",
    "Pound sign",
    "Dollar sign",
    "Percent sign",
    "Ampersand",
    "Apostrophe",
    "Left parenthesis",
    "Right parenthesis",
    "Asterisk",
    "Plus sign",
    "Comma",
    "Hyphen-minus",
    "Full stop",
    "Solidus (slash)",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Colon",
    "Semi-colon",
    "Less-than sign",
    "Equals sign",
    "Greater-than sign",
    "Question mark",
};
// Indexed by character - '0'.
constexpr std::array<const char *, 10> digitNames = {"zero", "one", "two",   "three", "four",
                                                     "five", "six", "seven", "eight", "nine"};
// One byte value and its display name, for bytes outside the ranges that getCharacterName handles
// by arithmetic.
struct CharacterName {
    uint8_t character;
    const char *name;
};
// Covers 0x40, 0x5B to 0x60, 0x7B to 0x7E and 0x80 to 0x83. Any byte found neither here nor in the
// ranges before it is shown as "#" and its hex.
constexpr std::array<CharacterName, 15> otherCharacterNames = {{
    {0x40, "Commercial at"},
    {0x5B, "Left square bracket"},
    {0x5C, "Reverse solidus (backslash)"},
    {0x5D, "Right square bracket"},
    {0x5E, "Circumflex accent"},
    {0x5F, "Low line"},
    {0x60, "Grave accent"},
    {0x7B, "Left curly bracket"},
    {0x7C, "Vertical line"},
    {0x7D, "Right curly bracket"},
    {0x7E, "Over line"},
    {0x80, "Square"},
    {0x81, "Circle"},
    {0x82, "Diamond"},
    {0x83, "Triangle"},
}};

// Chooses a text by a flag; masked ints such as a & 0x04 convert to true when nonzero.
const char *pick(bool set, const char *yes, const char *no)
{
    return set ? yes : no;
}

} // namespace

// site may be null, which transponderKnown and device allow for. decoder may be null only for
// getText, which then returns the empty text.
HDLCTextDecoder::HDLCTextDecoder(const HDLCDecoder *decoder, const HDLCSiteLookup *site)
    : m_decoder(decoder), m_site(site)
{
}

// Linear search with the first match winning: 0x3F gives "Message Reject" and 0x11 gives "Illegal
// CI". Messages take the int from the decoder, so values outside 0 to 255 also fall through to
// illegalCi.
std::string HDLCTextDecoder::getCiName(int ci)
{
    for (const CiName &entry : ciNames) {
        if (entry.ci == ci)
            return entry.name;
    }
    return illegalCi;
}

// Worked cases: 0x37 gives "Digit seven", 0x2C gives index 12, "Comma", 'q' gives "Latin small
// letter Q" because small letters are shown upper-cased, and 0x7F, found in no table, gives "#"
// followed by toHex2 of it.
std::string HDLCTextDecoder::getCharacterName(uint8_t character)
{
    if (character >= 0x20 && character <= 0x3F) {
        // Must come before the punctuation index, since the digit slots there hold no name.
        if (character >= '0' && character <= '9')
            return std::string("Digit ") + digitNames[character - '0'];
        return punctuationNames[character - 0x20];
    }
    if (character >= 'A' && character <= 'Z')
        return std::string("Latin capital letter ") + static_cast<char>(character);
    if (character >= 'a' && character <= 'z')
        return std::string("Latin small letter ") + static_cast<char>(character - 'a' + 'A');
    // Only reached for 0x40 to 0x7F minus the letters and for 0x80 and above.
    for (const CharacterName &entry : otherCharacterNames) {
        if (entry.character == character)
            return entry.name;
    }
    // Appended rather than "#" + string: GCC 12 at -O2 takes that for an overlapping copy
    // (-Wrestrict), which two separate strings cannot be.
    std::string text = "#";
    text += toHex2(character);
    return text;
}

// The transponder is the message's destination address inside its LCC. Without a site this is
// false, so callers render for an unknown transponder.
bool HDLCTextDecoder::transponderKnown() const
{
    return m_site && m_site->hasTransponder(m_decoder->getLccAddress(), m_decoder->getDestinationAddress());
}

HDLCTextDecoder::Device HDLCTextDecoder::device(int address) const
{
    // The site answers an unknown transponder with an unknown device: no look-up of it first.
    if (!m_site)
        return Device();
    // The device address is narrowed to a byte for the look-up.
    return m_site->findDevice(m_decoder->getLccAddress(), m_decoder->getDestinationAddress(),
                              static_cast<uint8_t>(address));
}

// Example: address 0x0A named "X" gives "\r\nSign Address: 0AH (X)\r\n".
std::string HDLCTextDecoder::addressLine(int address, const std::string &name) const
{
    return formatText("\r\nSign Address: %02XH (%s)\r\n", address, name.c_str());
}

// Shared loop of the per-device lists. reading gets a kind and the entry index, so each caller's
// lambda can read its own parallel arrays. For a known transponder the site's kind is passed, and
// noKind reaches the lambdas' raw-hex fallback. For an unknown one both readings are appended
// under "EMI:" and "EMS:" headings. The site is asked about the transponder once, before the loop.
template <typename Reading>
std::string HDLCTextDecoder::perDevice(int count, const int address[], Reading reading) const
{
    const bool known = transponderKnown();
    std::string text;
    for (int i = 0; i < count; ++i) {
        const Device entry = device(address[i]);
        text += addressLine(address[i], entry.name);
        if (known) {
            text += reading(entry.kind, i);
        } else {
            text += "\r\nEMI:\r\n" + reading(HDLCSiteLookup::emiKind, i);
            text += "\r\nEMS:\r\n" + reading(HDLCSiteLookup::emsKind, i);
        }
    }
    return text;
}

// Any CI without a case, CI_ILLEGAL included, gives the empty text.
std::string HDLCTextDecoder::getText() const
{
    // The text methods below use m_decoder without checking it, so they rely on being reached only
    // through this guard.
    if (!m_decoder)
        return std::string();
    switch (m_decoder->getCI()) {
    case CI_UPDATE_TIME:
        return updateTimeText();
    case CI_REQUEST_FAULT_REPORT:
        return "\r\nRequest a list of outstation faults\r\n";
    case CI_FAULT_REPORT:
        return faultReportText();
    case CI_STATION_STATUS_REQUEST:
        return "\r\nRequest Tranpsonder status\r\n";
    case CI_STATION_STATUS_DATA:
        return stationStatusText();
    case CI_DEVICE_SOFTWARE_REQUEST:
        return addressListText(true);
    case CI_REQUEST_DEVICE_STATUS_DATA:
        return addressListText(false);
    case CI_DEVICE_SOFTWARE_REPLY:
        return softwareReplyText();
    case CI_TEST_DEVICES:
        return testDevicesText();
    case CI_TEST_RESULTS:
        return testResultsText();
    case CI_SET_DEVICES:
        return setDevicesText();
    case CI_DEVICE_STATUS_DATA:
        return deviceStatusText();
    case CI_RESET:
        return "\r\nConduct a software application reset\r\n";
    case CI_SITE_DATA:
        return siteDataText();
    case CI_MESSAGE_REJECT:
        return messageRejectText();
    case CI_DIM_SIGNALS:
        return "\r\nDim the light output.\r\n";
    case CI_BRIGHT_SIGNALS:
        return "\r\nBrighten the light output.\r\n";
    case CI_DEVICE_DATA:
        return deviceDataText();
    default:
        return std::string();
    }
}

// Example: 9, 5 and 3 render as "Hour: 09", "Minute: 05" and "Sec: 03".
std::string HDLCTextDecoder::updateTimeText() const
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!m_decoder->getUpdateTime(hour, minute, second))
        return "\r\nInvalid Update Time Command.\r\n";
    return formatText("\r\nHour: %02d\r\nMinute: %02d\r\nSec: %02d\r\n", hour, minute, second);
}

// The arrays hold maxFaultEntries, as getFaultReport needs, and start at zero. A valid report with
// no entries reads "No Fault". Otherwise each entry gives a block of device type, address with
// site name, fault type, fault data and clear or fault; cleared is nonzero when the entry's state
// byte is 0. The subsystem name ends in CR LF, so "Device Address" starts its own line.
std::string HDLCTextDecoder::faultReportText() const
{
    constexpr int n = HDLCDecoder::maxFaultEntries;
    int count = 0;
    std::array<int, n> type{}, address{}, faultType{}, faultData{}, cleared{};
    if (!m_decoder->getFaultReport(count, type.data(), address.data(), faultType.data(), faultData.data(),
                                   cleared.data()))
        return "\r\nInvalid Fault Report\r\n";
    if (count == 0)
        return "\r\nNo Fault\r\n";
    // Fault data is read as EMI data only when the site knows the transponder and reports an EMI
    // at that address; unlike perDevice, an unknown transponder gets a single rendering here.
    const bool known = transponderKnown();
    std::string text;
    for (int i = 0; i < count; ++i) {
        const Device entry = device(address[i]);
        text += "\r\nDevice Type: " + HDLCDecoder::getSubsystemName(type[i]);
        text += formatText("Device Address: %02XH (%s)\r\nFault Type: ", address[i], entry.name.c_str());
        text += HDLCDecoder::getFaultTypeName(faultType[i]);
        text += HDLCDecoder::getFaultDataText(faultData[i], faultType[i] == lineHoggingFault,
                                              known && entry.kind == HDLCSiteLookup::emiKind);
        text += formatText("Clear/Fault: %s\r\n", cleared[i] ? "clear" : "fault");
    }
    return text;
}

// A failed extraction gives the empty text, not an "Invalid" line. In flagsA, bits 0 and 1 are the
// program CRC's completion and result, bits 2 and 3 the site data CRC's, and bits 4 to 7 the four
// links' retry thresholds. flagsB bits 0 to 6 cover the remaining lines.
std::string HDLCTextDecoder::stationStatusText() const
{
    int crc = 0, a = 0, reserved = 0, b = 0, poll0 = 0, retries0 = 0, poll1 = 0, retries1 = 0, poll2 = 0,
        retries2 = 0, poll3 = 0, retries3 = 0, modification = 0, store = 0, engineer = 0;
    if (!m_decoder->getStationStatus(crc, a, reserved, b, poll0, retries0, poll1, retries1, poll2, retries2,
                                     poll3, retries3, modification, store, engineer))
        return std::string();
    const char *complete60 = "Complete in last 60 sec.\t";
    const char *notComplete60 = "Was not completed in last 60 sec.\t";
    std::string text = formatText("\r\nCRC: %04XH\r\nProgram CRC: ", crc);
    text += pick(a & 0x01, complete60, notComplete60);
    text += pick(a & 0x02, "Passed\r\n", "Failed\r\n");
    text += "OS Site Data CRC: ";
    text += pick(b & 0x01, "Computed when device in normal op mode.\t",
                 "Was not computed when device in normal op mode.\t");
    text += pick(a & 0x04, complete60, notComplete60);
    text += pick(a & 0x08, "Passed\r\n", "Failed\r\n");
    text += "\r\n";
    // Link n tests bit 4 + n of flagsA; for example, link 2 tests 0x40.
    for (int link = 0; link < 4; ++link) {
        text += formatText("Link %d Retries Threshold: ", link);
        text += pick(a & (0x10 << link), "Exceeded\r\n", "OK\r\n");
    }
    text += "\r\nStatus Register: ";
    text += pick(b & 0x02, "Complete\r\n", "Incomplete\r\n");
    text += "Status Poll: ";
    text += pick(b & 0x04, "Complete in last 30 sec\r\n", "Was not completed in last 30 sec\r\n");
    text += "Watch Dog: ";
    text += pick(b & 0x08, "OK\r\n", "Failed\r\n");
    text += "Faults in Register: ";
    text += pick(b & 0x10, "One or More\r\n", "None\r\n");
    text += "Received Poll in last 30 sec: ";
    text += pick(b & 0x20, "Yes\r\n", "No\r\n");
    text += "Dim/Bright: ";
    text += pick(b & 0x40, "Bright\r\n", "Dim\r\n");
    // Pairs each link's poll count with its retries so one loop prints the four lines.
    const std::array<std::array<int, 2>, 4> links = {
        {{poll0, retries0}, {poll1, retries1}, {poll2, retries2}, {poll3, retries3}}};
    text += "\r\n";
    for (std::size_t link = 0; link < links.size(); ++link)
        text += formatText("Link%zu:\tPoll: %d\tRetries: %d\r\n", link, links[link][0], links[link][1]);
    // The engineer code is printed as five hex digits, the others as two.
    text += formatText("\r\nMofication No: %02XH\r\nStore Code: %02XH\r\nEngineer Code: %05XH\r\n",
                       modification, store, engineer);
    return text;
}

// software chooses both the extractor and its invalid text. The vector holds maxEntries, the size
// the decoder requires for entry arrays.
std::string HDLCTextDecoder::addressListText(bool software) const
{
    std::vector<int> address(HDLCDecoder::maxEntries);
    int count = 0;
    const bool valid = software ? m_decoder->getDeviceSoftwareRequest(count, address.data())
                                : m_decoder->getRequestDeviceStatusData(count, address.data());
    if (!valid)
        return software ? "\r\nInvalid Device Software Request\r\n"
                        : "\r\nInvalid Request Device Status Data\r\n";
    // Only the first entry is tested; when it is 0xFF the other entries are not printed.
    if (count > 0 && address[0] == allDevices)
        return formatText("\r\nSign Address: %02XH (ALL)\r\n", allDevices);
    std::string text;
    // These requests carry no per-device bytes, so only the address lines are printed and no EMI
    // or EMS rendering is made.
    for (int i = 0; i < count; ++i)
        text += addressLine(address[i], device(address[i]).name);
    return text;
}

// Prints the software modification and stores type of each entry in hex; the device kind is not
// consulted.
std::string HDLCTextDecoder::softwareReplyText() const
{
    std::vector<int> address(HDLCDecoder::maxEntries), modification(HDLCDecoder::maxEntries),
        stores(HDLCDecoder::maxEntries);
    int count = 0;
    if (!m_decoder->getDeviceSoftwareReply(count, address.data(), modification.data(), stores.data()))
        return "\r\nInvalid Device Software Reply\r\n";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += formatText(
            "\r\nSign Address: %02XH (%s)\r\nSoftware Modification: %02XH\r\nStores Type No: %02XH\r\n",
            address[i], device(address[i]).name.c_str(), modification[i], stores[i]);
    }
    return text;
}

// An EMI's code prints as a decimal SAC. For an EMS, codes 0 to 3 index emsTests, so code 2 gives
// "Test: Start Test 2", and any other code gives "Invalid Test". Without a kind the raw byte is
// shown in hex.
std::string HDLCTextDecoder::testDevicesText() const
{
    std::vector<int> address(HDLCDecoder::maxEntries), code(HDLCDecoder::maxEntries);
    int count = 0;
    if (!m_decoder->getTestDevices(count, address.data(), code.data()))
        return "\r\nInvalid Test Device Command\r\n";
    static constexpr std::array<const char *, 4> emsTests = {"Test 1\r\n", "End Test 2\r\n",
                                                             "Start Test 2\r\n", "Increment Test 2\r\n"};
    // The lambda captures the local vectors by reference; perDevice calls it before this method
    // returns.
    return perDevice(count, address.data(), [&](int kind, int i) {
        const int value = code[static_cast<std::size_t>(i)];
        if (kind == HDLCSiteLookup::emiKind)
            return formatText("SAC: %02d\r\n", value);
        if (kind == HDLCSiteLookup::emsKind)
            return std::string("Test: ") + (value >= 0 && value < static_cast<int>(emsTests.size())
                                                ? emsTests[static_cast<std::size_t>(value)]
                                                : "Invalid Test\r\n");
        return formatText("Test Data: %02XH\r\n", value);
    });
}

// For an EMS each result bit is shown separately, a set bit giving its failure word. Example: 0x81
// sets bits 7 and 0, giving "Lantern: FAIL" and "Heater: FAULT" with the rest "OK". Each entry
// ends with "Test Result", which reads Failed whenever the entry's third byte is nonzero.
std::string HDLCTextDecoder::testResultsText() const
{
    std::vector<int> address(HDLCDecoder::maxEntries), result(HDLCDecoder::maxEntries),
        failed(HDLCDecoder::maxEntries);
    int count = 0;
    if (!m_decoder->getTestResults(count, address.data(), result.data(), failed.data()))
        return "\r\nInvalid Test Result\r\n";
    return perDevice(count, address.data(), [&](int kind, int i) {
        const int value = result[static_cast<std::size_t>(i)];
        std::string text;
        if (kind == HDLCSiteLookup::emiKind) {
            text = formatText("SAC: %02d\r\n", value);
        } else if (kind == HDLCSiteLookup::emsKind) {
            bool lantern, luminance, temperature, watchdog, matrix, power, comms, heater;
            HDLCDecoder::splitTestResult(value, lantern, luminance, temperature, watchdog, matrix, power,
                                         comms, heater);
            text = formatText(
                "Lantern: %s\r\nLuminance: %s\r\nTemperature: %s\r\nWatchdog: %s\r\nFibre Optics "
                "Matrix: %s\r\nPower: %s\r\nComms: %s\r\nHeater: %s\r\n",
                pick(lantern, "FAIL", "OK"), pick(luminance, "FAULT", "OK"), pick(temperature, "ALARM", "OK"),
                pick(watchdog, "RESET", "OK"), pick(matrix, "FAIL", "OK"), pick(power, "FAIL", "OK"),
                pick(comms, "FAIL", "OK"), pick(heater, "FAULT", "OK"));
        } else {
            text = formatText("Test Data: %02XH\r\n", value);
        }
        return text +
               formatText("Test Result: %s\r\n", failed[static_cast<std::size_t>(i)] ? "Failed" : "Passed");
    });
}

// An EMI's set byte is a decimal SAC and an EMS's is a stored message number in hex with no "H";
// otherwise the raw byte is shown.
std::string HDLCTextDecoder::setDevicesText() const
{
    std::vector<int> address(HDLCDecoder::maxEntries), data(HDLCDecoder::maxEntries);
    int count = 0;
    if (!m_decoder->getSetDevices(count, address.data(), data.data()))
        return "\r\nInvalid Set Devices\r\n";
    return perDevice(count, address.data(), [&](int kind, int i) {
        const int value = data[static_cast<std::size_t>(i)];
        if (kind == HDLCSiteLookup::emiKind)
            return formatText("SAC: %02d\r\n", value);
        if (kind == HDLCSiteLookup::emsKind)
            return formatText("Stored Message Number: %02X\r\n", value);
        return formatText("Set Data: %02XH\r\n", value);
    });
}

// For an EMI, the first byte holds four flags and the second is printed as the SAC. For an EMS,
// bits 7 to 4 of the first byte are flags, and splitEmsStatus builds a 12-bit CRC from both bytes.
// Otherwise both bytes are shown raw.
std::string HDLCTextDecoder::deviceStatusText() const
{
    std::vector<int> address(HDLCDecoder::maxEntries), status(HDLCDecoder::maxEntries),
        reply(HDLCDecoder::maxEntries);
    int count = 0;
    if (!m_decoder->getDeviceStatusData(count, address.data(), status.data(), reply.data()))
        return "\r\nInvalid Device Status Data\r\n";
    return perDevice(count, address.data(), [&](int kind, int i) {
        const int data = status[static_cast<std::size_t>(i)];
        const int second = reply[static_cast<std::size_t>(i)];
        if (kind == HDLCSiteLookup::emiKind) {
            // Example: 0x12 has bit 4 set, which no EMI flag covers, so it is reported as invalid.
            if (data > emiStatusMaximum)
                return std::string("Invalid status data for EMI!\r\n");
            bool set, adapted, faulty, bright;
            HDLCDecoder::splitEmiStatus(data, set, adapted, faulty, bright);
            return formatText(
                "Aspect Set: %s\r\nAspect Adapted: %s\r\nSignal Device Faulty: %s\r\nDim/Bright: "
                "%s\r\nSAC: %02d\r\n",
                pick(set, "Correct", "Incorrect"), pick(adapted, "Yes", "No"), pick(faulty, "Yes", "No"),
                pick(bright, "Bright", "Dim"), second);
        }
        if (kind == HDLCSiteLookup::emsKind) {
            bool lantern, pixel, message, power;
            int crc = 0;
            HDLCDecoder::splitEmsStatus(data, second, lantern, pixel, message, power, crc);
            return formatText("Lantern: %s\r\nPixel: %s\r\nMessage: %s\r\nPower: %s\r\nCRC: %04XH\r\n",
                              pick(lantern, "FAIL", "OK"), pick(pixel, "FAIL", "OK"),
                              pick(message, "FAIL", "OK"), pick(power, "FAIL", "OK"), crc);
        }
        return formatText("Status Data: %02XH\r\nStatus Reply: %02XH\r\n", data, second);
    });
}

// Walks the site data byte by byte with a state machine; each byte is consumed by exactly one
// state. A header byte chooses the block. Blocks A, B and D start with an entry count followed by
// entries of 3, 2 and 1 bytes. Block C is a fixed three bytes after its header, with no count.
// After a block's last byte the next byte is read as a header. The CRC line is always appended,
// even when the data ends mid-block.
std::string HDLCTextDecoder::siteDataText() const
{
    std::vector<uint8_t> data(HDLCDecoder::maxSiteDataBytes);
    int count = 0;
    int crc = 0;
    if (!m_decoder->getSiteData(data.data(), count, crc))
        return "\r\nInvalid Site Data\r\n";
    // A valid message with neither bytes nor CRC gets only an acknowledgement line.
    if (count == 0 && crc == 0)
        return "\r\nSite Data has been received.\r\n";
    enum class State { header, count, cAddress, cCode, cSac, a1, a2, a3, b1, b2, d, skip };
    enum class Block { a, b, d };
    struct Header {
        uint8_t code;
        const char *name;
    };
    // Header codes of the D blocks and their names; any header byte that is not an A, B or C code
    // must be one of these.
    static constexpr std::array<Header, 7> dBlocks = {{{0x20, "D_ATS"},
                                                       {0x28, "D_LCS"},
                                                       {0x40, "D_MSS"},
                                                       {0x44, "D_VMS1"},
                                                       {0x48, "D_METS"},
                                                       {0x61, "D_MIDAS"},
                                                       {0x64, "D_ALM"}}};
    // block is set only by A, B and D headers; State::count reads it to choose the entry layout.
    State state = State::header;
    Block block = Block::a;
    int entries = 0;
    int counter = 0;
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int byte = data[static_cast<std::size_t>(i)];
        switch (state) {
        case State::header: {
            text += "\r\nHeader: ";
            state = State::count;
            if (byte >= 0x10 && byte <= 0x1D) {
                block = Block::a;
                text += formatText("A (%02X)\r\n", byte);
            } else if (byte == 0x1E) {
                block = Block::b;
                text += formatText("B (%02X)\r\n", byte);
            } else if (byte == 0x1F) {
                text += formatText("C (%02X)\r\n", byte);
                state = State::cAddress;
            } else {
                state = State::skip;
                // A matching code moves on to the entry count; with no match the state stays skip.
                for (const Header &header : dBlocks) {
                    if (header.code == byte) {
                        block = Block::d;
                        text += formatText("%s (%02X)\r\n", header.name, byte);
                        state = State::count;
                    }
                }
                // skip never changes state, so after an unknown header every remaining byte is
                // ignored and only the CRC follows.
                if (state == State::skip)
                    text += "Invalid\r\n";
            }
            break;
        }
        case State::count:
            entries = byte;
            counter = 0;
            if (block == Block::a) {
                text += formatText("No of Aspects: %d\r\nAspect SAC\tDrive Code\tAdaption SAC\r\n", entries);
                state = State::a1;
            } else if (block == Block::b) {
                text += formatText("No of Entries: %d\r\nSAC\tPrevious SAC\r\n", entries);
                state = State::b1;
            } else {
                text += formatText("No. of Non-Signal Devices: %d\r\nElec Address:\r\n", entries);
                state = State::d;
            }
            break;
        case State::cAddress:
            text += formatText("Device Address: %02XH\r\n", byte);
            state = State::cCode;
            break;
        case State::cCode:
            text += formatText("Indicator Type Header Code: %02XH\r\n", byte);
            state = State::cSac;
            break;
        case State::cSac:
            text += formatText("HDS SAC: %02d\r\n", byte);
            state = State::header;
            break;
        case State::a1:
            text += formatText("%02d\t\t", byte);
            state = State::a2;
            break;
        case State::a2:
            text += formatText("%02XH\t\t", byte);
            state = State::a3;
            break;
        case State::a3:
            text += formatText("%02d\r\n", byte);
            // Example with a count of 2: a1, a2, a3 (counter 1, back to a1), then a1, a2, a3
            // (counter 2, back to header).
            state = ++counter < entries ? State::a1 : State::header;
            break;
        case State::b1:
            text += formatText("%02d\t\t", byte);
            state = State::b2;
            break;
        case State::b2:
            text += formatText("%02d\r\n", byte);
            state = ++counter < entries ? State::b1 : State::header;
            break;
        case State::d:
            text += formatText("%02XH\r\n", byte);
            state = ++counter < entries ? State::d : State::header;
            break;
        case State::skip:
            break;
        }
    }
    return text + formatText("\r\nCRC: %04XH\r\n", crc);
}

// maxData starts at the room of detail and comes back as the number of bytes after the detail
// byte, capped at that room, or negative when there are none; the dump loops below then print
// nothing. detail starts at zero, so entries the decoder does not write read as 0.
std::string HDLCTextDecoder::messageRejectText() const
{
    int destination = 0, source = 0, psn = 0, msn = 0, rejected = 0, error = 0;
    int maxData = rejectMaxData;
    std::array<int, rejectMaxData + 1> detail{};
    if (!m_decoder->getMessageReject(destination, source, psn, msn, rejected, error, detail.data(), maxData))
        return "\r\nInvalid Message Reject\r\n";
    std::string text =
        formatText("\r\nDestination Address: %02XH\r\nSource Address: %02XH\r\n", destination, source);
    text += formatText("PSN: %d\r\nMSN: %d\r\nRejected CI: %02XH (%s)\r\n\r\nError Description:\r\n", psn,
                       msn, rejected, getCiName(rejected).c_str());
    struct ErrorText {
        int bit;
        const char *text;
    };
    // Searched in this order, so only the first matching bit describes the error. Example: error
    // 0x30 gives "Invalid CI! - ", yet both detail sections below still run, since each tests its
    // own bit.
    static constexpr std::array<ErrorText, 5> errors = {{{0x01, "Destination Address Error!\r\n"},
                                                         {0x10, "Invalid CI! -  "},
                                                         {0x04, "PSN sequence Error!\r\n"},
                                                         {0x40, "Busy!\r\n"},
                                                         {0x20, "Invalid Data!\r\n"}}};
    const char *description = "Unknow Error code!\r\n";
    for (const ErrorText &entry : errors) {
        if (error & entry.bit) {
            description = entry.text;
            break;
        }
    }
    text += description;
    // detail[0] is the detail byte; detail[1] onward are the bytes after it.
    const int detailByte = detail[0];
    // Each of detail bits 0 to 3 adds its own line, and bit 4 names detail[1] as the incorrect CI.
    if (error & 0x10) {
        static constexpr std::array<const char *, 4> ciDetails = {
            "Unknown CI!\r\n", "Initialisation op Mode!\r\n", "Normal op Mode!\r\n",
            "Multi-frame Message timed out!\r\n"};
        for (std::size_t bit = 0; bit < ciDetails.size(); ++bit) {
            if (detailByte & (1 << bit))
                text += ciDetails[bit];
        }
        if (detailByte & 0x10)
            text += formatText("Incorrect CI %02XH (%s)!\r\n", detail[1], getCiName(detail[1]).c_str());
    }
    if (error & 0x20) {
        struct DataDetail {
            int bit;
            const char *text;
            bool withData;
        };
        static constexpr std::array<DataDetail, 5> dataDetails = {
            {{0x01, "Data Error:\r\n", true},
             {0x02, "No Data (should be some)!\r\n", false},
             {0x04, "Data (should be none):\r\n", true},
             {0x08, "Invalid OS Site Data:\r\n", true},
             {0x10, "No Motorway Device Response:\r\n", true}}};
        // Each set bit adds its line. The entries marked withData then dump bytes 1 to maxData in
        // hex, so the same bytes repeat once for every such bit that is set.
        for (const DataDetail &entry : dataDetails) {
            if (!(detailByte & entry.bit))
                continue;
            text += entry.text;
            for (int i = 1; entry.withData && i <= maxData; ++i)
                text += formatText("%02X ", detail[static_cast<std::size_t>(i)]);
        }
    }
    return text;
}

// The data holds maxDeviceDataBytes; a longer text is cut there and crc keeps its starting 0. Each
// byte gets one line with its hex and character name, so 0x41 gives "0x41 (Latin capital letter
// A)". An unknown transponder gets only an "EMS:" heading here, not both renderings. With no bytes
// the line reads "N/A".
std::string HDLCTextDecoder::deviceDataText() const
{
    std::vector<uint8_t> data(HDLCDecoder::maxDeviceDataBytes);
    int count = 0;
    int address = 0;
    int crc = 0;
    if (!m_decoder->getDeviceData(data.data(), count, address, crc))
        return "\r\nInvalid Device Data\r\n";
    std::string text = addressLine(address, device(address).name);
    if (!transponderKnown())
        text += "\r\nEMS:\r\n";
    text += "\r\nDevice Data:";
    for (int i = 0; i < count; ++i) {
        const uint8_t byte = data[static_cast<std::size_t>(i)];
        text += formatText("\r\n0x%02X (%s)", byte, getCharacterName(byte).c_str());
    }
    if (count == 0)
        text += " N/A";
    return text + formatText("\r\nCRC: %04XH\r\n", crc);
}
