/*
 * Decodes one received or sent message held as a byte sequence, whose third byte (index 2) is the
 * CI code. Each getter checks the CI and the length first, then copies fixed-offset fields into
 * outputs the caller supplies, and returns false when the message does not fit its form. Some
 * getters write outputs before a later check fails, so outputs are meaningful only on a true
 * result. The static helpers need no message: they turn codes and bit fields into display text or
 * flags.
 */
#include "comms/codec/HDLCDecoder.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The CI codes a message may carry; any third byte not listed here decodes as CI_ILLEGAL.
constexpr std::array<uint8_t, 28> legalCodes = {
    CI_UPDATE_TIME,
    CI_REQUEST_FAULT_REPORT,
    CI_FAULT_REPORT_INCOMPLETE,
    CI_FAULT_REPORT,
    CI_STATION_STATUS_REQUEST,
    CI_STATION_STATUS_DATA,
    CI_DEVICE_SOFTWARE_REQUEST_INCOMPLETE,
    CI_DEVICE_SOFTWARE_REQUEST,
    CI_DEVICE_SOFTWARE_REPLY_INCOMPLETE,
    CI_DEVICE_SOFTWARE_REPLY,
    CI_TEST_DEVICES_INCOMPLETE,
    CI_TEST_DEVICES,
    CI_TEST_RESULTS_INCOMPLETE,
    CI_TEST_RESULTS,
    CI_RESET,
    CI_SITE_DATA_INCOMPLETE,
    CI_SITE_DATA,
    CI_MESSAGE_REJECT,
    CI_SET_DEVICES,
    CI_REQUEST_DEVICE_STATUS_DATA_INCOMPLETE,
    CI_REQUEST_DEVICE_STATUS_DATA,
    CI_SET_DEVICES_INCOMPLETE,
    CI_DEVICE_STATUS_DATA_INCOMPLETE,
    CI_DEVICE_STATUS_DATA,
    CI_DIM_SIGNALS,
    CI_BRIGHT_SIGNALS,
    CI_DEVICE_DATA_INCOMPLETE,
    CI_DEVICE_DATA,
};

// A compile-time pair of lookups: code maps each byte to itself when legal and to CI_ILLEGAL
// otherwise, and name maps a code to its display text.
struct CiTable {
    std::array<CIMessageCode, 256> code{};
    std::array<const char *, 256> name{};

    constexpr CiTable()
    {
        for (int i = 0; i < 256; ++i) {
            code[i] = CI_ILLEGAL;
            // Every slot starts as an empty string, so no lookup yields a null pointer for the
            // std::string built in getCIName.
            name[i] = "";
        }
        for (uint8_t legal : legalCodes)
            code[legal] = static_cast<CIMessageCode>(legal);
        // Only the complete codes are named; an _INCOMPLETE code keeps the empty name set above,
        // and getCIName returns an empty string for it.
        name[CI_UPDATE_TIME] = "UPDATE TIME";
        name[CI_REQUEST_FAULT_REPORT] = "REQUEST FAULT REPORT";
        name[CI_FAULT_REPORT] = "FAULT REPORT";
        name[CI_STATION_STATUS_REQUEST] = "STATION STATUS REQUEST";
        name[CI_STATION_STATUS_DATA] = "STATION STATUS DATA";
        name[CI_DEVICE_SOFTWARE_REQUEST] = "DEVICE SOFTWARE REQUEST";
        name[CI_DEVICE_SOFTWARE_REPLY] = "DEVICE SOFTWARE REPLY";
        name[CI_TEST_DEVICES] = "TEST DEVICES";
        name[CI_TEST_RESULTS] = "TEST RESULTS";
        name[CI_RESET] = "RESET";
        name[CI_SITE_DATA] = "SITE DATA";
        name[CI_MESSAGE_REJECT] = "MESSAGE REJECT";
        name[CI_SET_DEVICES] = "SET DEVICES";
        name[CI_REQUEST_DEVICE_STATUS_DATA] = "REQUEST DEVICE STATUS DATA";
        name[CI_DEVICE_STATUS_DATA] = "DEVICE STATUS DATA";
        name[CI_DIM_SIGNALS] = "DIM SIGNALS";
        name[CI_BRIGHT_SIGNALS] = "BRIGHT SIGNALS";
        name[CI_DEVICE_DATA] = "DEVICE DATA";
    }
};

constexpr CiTable ciTable;

constexpr int headerLength = 3;
constexpr int faultEntryLength = 5;
constexpr int updateTimeLength = 6;
constexpr int messageRejectLength = 9;

// Error code and detail bits of a MESSAGE REJECT.
constexpr int errorDestination = 0x01;
constexpr int errorPsn = 0x04;
constexpr int errorInvalidCi = 0x10;
constexpr int errorInvalidData = 0x20;
constexpr int errorBusy = 0x40;
constexpr int errorUnusedBits = 0x02 | 0x08 | 0x80;
constexpr int detailUnusedBits = 0x20 | 0x40 | 0x80;
constexpr int detailExpectedCi = 0x10;
constexpr int detailWithData = 0x01 | 0x04 | 0x08 | 0x10;

std::string format(const char *pattern, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

HDLCDecoder::HDLCDecoder(const ByteSequence &message) : m_message(message) {}

HDLCDecoder::~HDLCDecoder() = default;

CIMessageCode HDLCDecoder::getCI() const
{
    // A message shorter than the header has no CI byte, so it is reported illegal rather than read
    // past its end.
    if (m_message.size() < headerLength)
        return CI_ILLEGAL;
    return ciTable.code[m_message[2]];
}

std::string HDLCDecoder::getCIName() const
{
    const CIMessageCode ci = getCI();
    if (ci == CI_ILLEGAL)
        return "ILLEGAL";
    return ciTable.name[ci];
}

// The transmitted flag says whether this side sent the message. A FAULT REPORT counts as a command
// only when sent.
bool HDLCDecoder::isCommand(bool transmitted) const
{
    switch (getCI()) {
    case CI_REQUEST_FAULT_REPORT:
    case CI_STATION_STATUS_REQUEST:
    case CI_DEVICE_SOFTWARE_REQUEST:
    case CI_TEST_DEVICES:
    case CI_RESET:
    case CI_SITE_DATA:
    case CI_SET_DEVICES:
    case CI_REQUEST_DEVICE_STATUS_DATA:
    case CI_DEVICE_DATA:
        return true;
    case CI_FAULT_REPORT:
        // The LCC sends a one-entry report to clear a fault.
        return transmitted;
    default:
        return false;
    }
}

bool HDLCDecoder::isResponse(bool transmitted) const
{
    switch (getCI()) {
    case CI_FAULT_REPORT:
    case CI_STATION_STATUS_DATA:
    case CI_DEVICE_SOFTWARE_REPLY:
    case CI_TEST_RESULTS:
    case CI_MESSAGE_REJECT:
    case CI_DEVICE_STATUS_DATA:
        return true;
    case CI_RESET:
    case CI_SITE_DATA:
        // Both sides send these; what the transponder sends is its response.
        return !transmitted;
    default:
        return false;
    }
}

bool HDLCDecoder::isBroadcast() const
{
    const CIMessageCode ci = getCI();
    return ci == CI_UPDATE_TIME || ci == CI_DIM_SIGNALS || ci == CI_BRIGHT_SIGNALS;
}

// The fields are written even when out of range: 24:00:00 sets hour to 24 and returns false.
bool HDLCDecoder::getUpdateTime(int &hour, int &minute, int &second) const
{
    if (!hasCI(CI_UPDATE_TIME) || length() < updateTimeLength)
        return false;
    hour = byteAt(3);
    minute = byteAt(4);
    second = byteAt(5);
    return hour < 24 && minute < 60 && second < 60;
}

// Each entry after the three header bytes is five bytes long, and a ragged tail is ignored: a
// length of 14 gives (14-3)/5 = 2 entries. A header-only report gives true with a count of 0. When
// the length checks fail, count is left untouched.
bool HDLCDecoder::getFaultReport(int &count, int deviceType[], int deviceAddress[], int faultType[],
                                 int faultData[], int cleared[]) const
{
    const int len = length();
    if (len < headerLength)
        return false;
    const int entries = (len - headerLength) / faultEntryLength;
    if (entries > maxFaultEntries)
        return false;
    count = 0;
    if (!hasCI(CI_FAULT_REPORT))
        return false;
    for (int i = 0; i < entries; ++i) {
        const size_t at = headerLength + static_cast<size_t>(i) * faultEntryLength;
        deviceType[i] = byteAt(at);
        deviceAddress[i] = byteAt(at + 1);
        faultType[i] = byteAt(at + 2);
        faultData[i] = byteAt(at + 3);
        // A fifth byte of zero marks the entry as cleared (1); any other value gives 0.
        cleared[i] = byteAt(at + 4) == 0 ? 1 : 0;
        count = i + 1;
    }
    return true;
}

bool HDLCDecoder::getStationStatus(int &siteDataCrc, int &flagsA, int &reserved, int &flagsB, int &poll0,
                                   int &retries0, int &poll1, int &retries1, int &poll2, int &retries2,
                                   int &poll3, int &retries3, int &softwareModification, int &storesType,
                                   int &engineerCode) const
{
    // Words are big-endian: bytes 0x01 0x2C give 300. Bytes 26 and 27 are not read. A non-zero
    // reserved byte returns false after the earlier outputs are already written.
    if (!hasCI(CI_STATION_STATUS_DATA) || length() < stationStatusLength)
        return false;
    auto word = [this](size_t at) { return byteAt(at) * 256 + byteAt(at + 1); };
    siteDataCrc = word(3);
    flagsA = byteAt(5);
    reserved = byteAt(6);
    if (reserved != 0)
        return false;
    flagsB = byteAt(7);
    poll0 = word(8);
    retries0 = word(10);
    poll1 = word(12);
    retries1 = word(14);
    poll2 = word(16);
    retries2 = word(18);
    poll3 = word(20);
    retries3 = word(22);
    softwareModification = byteAt(24);
    storesType = byteAt(25);
    engineerCode = word(28);
    return true;
}

// maxData is in and out. On entry, detail holds maxData+1 values. On exit, maxData is the count of
// data bytes after the detail byte: with 8 in and a length of 14, it becomes min(8, 14-10) = 4,
// and bytes 10 to 13 go to detail[1..4]. For a message without data it can come out negative, and
// the copy loop then runs no times.
bool HDLCDecoder::getMessageReject(int &destination, int &source, int &psn, int &msn, int &rejectedCi,
                                   int &errorCode, int detail[], int &maxData) const
{
    const int len = length();
    // The caller's array holds this many values; nothing is written beyond it.
    const int room = maxData + 1;
    // The bytes after the detail byte.
    maxData = std::min(maxData, len - (messageRejectLength + 1));
    if (len < messageRejectLength || !hasCI(CI_MESSAGE_REJECT))
        return false;
    destination = byteAt(3);
    // The reject repeats the frame's address bytes: its destination must equal byte 0 and its
    // source byte 1.
    if (destination != byteAt(0))
        return false;
    source = byteAt(4);
    if (source != byteAt(1))
        return false;
    psn = byteAt(5);
    msn = byteAt(6);
    rejectedCi = byteAt(7);
    errorCode = byteAt(8);
    // The message is refused only when all three unused bits are set together; one or two of them
    // alone pass.
    if ((errorCode & errorUnusedBits) == errorUnusedBits)
        return false;
    // These errors carry no detail: their message is exactly 9 bytes.
    if ((errorCode & (errorDestination | errorPsn | errorBusy)) != 0 && len > messageRejectLength)
        return false;
    if ((errorCode & (errorInvalidCi | errorInvalidData)) != 0) {
        // The detail byte is required with these errors; a message that stops before it is
        // refused rather than read past its end.
        if (len <= messageRejectLength || room < 1)
            return false;
        detail[0] = byteAt(9);
        if ((detail[0] & detailUnusedBits) == detailUnusedBits)
            return false;
    }
    // detail[0] is read here only when errorInvalidCi is set, which means the block above has
    // already filled and checked it.
    if ((errorCode & errorInvalidCi) != 0 && (detail[0] & detailExpectedCi) != 0) {
        if (len <= messageRejectLength + 1 || room < 2)
            return false;
        detail[1] = byteAt(10);
    }
    if ((errorCode & errorInvalidData) != 0 && (detail[0] & detailWithData) != 0) {
        for (int i = 0; i < maxData; ++i)
            detail[1 + i] = byteAt(10 + static_cast<size_t>(i));
    }
    return true;
}

// Every byte after the header is one address. At least one is required, and more than maxEntries
// is refused, so an array of maxEntries is enough.
bool HDLCDecoder::getAddressList(CIMessageCode ci, int &count, int address[]) const
{
    const int len = length();
    if (len < headerLength + 1 || len - headerLength > maxEntries)
        return false;
    count = 0;
    if (!hasCI(ci))
        return false;
    for (int i = 0; i < len - headerLength; ++i) {
        address[i] = byteAt(headerLength + static_cast<size_t>(i));
        count = i + 1;
    }
    return true;
}

// Entries are width bytes each, one byte per column array: columns[c][i] is byte c of entry i.
// With width 3 and minLength 5, a length of 4 is refused because 4<5 and 1%3≠0. A length of 7
// gives one entry and byte 6 is ignored. A length of 3 gives true with zero entries.
bool HDLCDecoder::getEntries(CIMessageCode ci, int width, int minLength, int &count, int *columns[]) const
{
    const int len = length();
    // Only a message that is both short and ragged is refused; bytes after the last whole entry
    // are ignored otherwise.
    if (len < minLength && (len - headerLength) % width != 0)
        return false;
    // The clamp covers messages shorter than the header: a length of 0 gives (0-3)/3 = -1, which
    // becomes 0.
    const int entries = std::max(0, (len - headerLength) / width);
    if (entries > maxEntries)
        return false;
    count = 0;
    if (!hasCI(ci))
        return false;
    for (int i = 0; i < entries; ++i) {
        const size_t at = headerLength + static_cast<size_t>(i) * static_cast<size_t>(width);
        for (int column = 0; column < width; ++column)
            columns[column][i] = byteAt(at + static_cast<size_t>(column));
        count = i + 1;
    }
    return true;
}

bool HDLCDecoder::getDeviceSoftwareRequest(int &count, int address[]) const
{
    return getAddressList(CI_DEVICE_SOFTWARE_REQUEST, count, address);
}

bool HDLCDecoder::getDeviceSoftwareReply(int &count, int address[], int softwareModification[],
                                         int storesType[]) const
{
    // The column order must match the byte order inside each entry.
    int *columns[] = {address, softwareModification, storesType};
    return getEntries(CI_DEVICE_SOFTWARE_REPLY, 3, 5, count, columns);
}

bool HDLCDecoder::getTestDevices(int &count, int address[], int testCode[]) const
{
    int *columns[] = {address, testCode};
    return getEntries(CI_TEST_DEVICES, 2, 5, count, columns);
}

bool HDLCDecoder::getTestResults(int &count, int address[], int resultData[], int failed[]) const
{
    int *columns[] = {address, resultData, failed};
    return getEntries(CI_TEST_RESULTS, 3, 6, count, columns);
}

bool HDLCDecoder::getSiteData(uint8_t data[], int &count, int &crc) const
{
    const int len = length();
    // A single byte after the header cannot hold the two CRC bytes, so a length of 4 is refused.
    if (!hasCI(CI_SITE_DATA) || len < headerLength || len == headerLength + 1)
        return false;
    if (len == headerLength) {
        // The acknowledgement of received site data: no data and no CRC.
        count = 0;
        crc = 0;
        return true;
    }
    // A length of 5 gives no data and a CRC from bytes 3 and 4. Data beyond maxSiteDataBytes is
    // dropped, but the CRC is still taken from the last two bytes.
    count = std::min(len - headerLength - 2, maxSiteDataBytes);
    std::copy_n(m_message.begin() + headerLength, count, data);
    crc = byteAt(static_cast<size_t>(len) - 2) * 256 + byteAt(static_cast<size_t>(len) - 1);
    return true;
}

bool HDLCDecoder::getSetDevices(int &count, int address[], int setData[]) const
{
    int *columns[] = {address, setData};
    return getEntries(CI_SET_DEVICES, 2, 5, count, columns);
}

bool HDLCDecoder::getRequestDeviceStatusData(int &count, int address[]) const
{
    return getAddressList(CI_REQUEST_DEVICE_STATUS_DATA, count, address);
}

bool HDLCDecoder::getDeviceStatusData(int &count, int address[], int statusData[], int statusReply[]) const
{
    int *columns[] = {address, statusData, statusReply};
    return getEntries(CI_DEVICE_STATUS_DATA, 3, 6, count, columns);
}

bool HDLCDecoder::getDeviceData(uint8_t data[], int &count, int &deviceAddress, int &crc) const
{
    const int len = length();
    if (len < headerLength + 1)
        return false;
    count = 0;
    if (!hasCI(CI_DEVICE_DATA))
        return false;
    // The device address is byte 3, and the text fills the bytes between it and the two CRC bytes:
    // a length of 10 gives 4 text bytes (4 to 7) and a CRC from bytes 8 and 9.
    deviceAddress = byteAt(3);
    // The text runs from offset 4 up to the two CRC bytes.
    const int textLength = std::max(0, len - 6);
    count = std::min(textLength, maxDeviceDataBytes);
    std::copy_n(m_message.begin() + 4, count, data);
    // When the text is cut to maxDeviceDataBytes, the result is true but crc is not written.
    if (textLength > maxDeviceDataBytes)
        return true;
    // The CRC is 12 bits: the low nibble of the second-last byte is the high part, and the last
    // byte the low part.
    crc = (byteAt(static_cast<size_t>(len) - 2) & 0x0F) * 256 + byteAt(static_cast<size_t>(len) - 1);
    return true;
}

std::string HDLCDecoder::getSubsystemName(int code)
{
    // Every text ends in CR LF, so it can be appended to a report as it is; unlisted codes give
    // "Unknown".
    switch (code) {
    case 1:
        return "LCC (Local Communications Controller)\r\n";
    case 2:
        return "TPR (Transponder STD or ATS)\r\n";
    case 3:
        return "SIG (Signal Driver)\r\n";
    case 6:
    case 7:
    case 8:
        return "Reserved for MIDAS\r\n";
    case 16:
    case 26:
    case 27:
    case 28:
    case 29:
        return "Signal Subsystem\r\n";
    case 30:
        return "Signal Subsystem Count Down Sequence Data\r\n";
    case 31:
        return "Signal Subsystem Device Defination\r\n";
    case 32:
        return "Automatic Traffic Surveillance\r\n";
    case 40:
        return "Lighting Control Subsystem\r\n";
    case 64:
        return "MS Subsystem\r\n";
    case 68:
        return "Reserved for NMCS1 VMS\r\n";
    case 72:
        return "Reserved for Automatic Fog Subsystem\r\n";
    case 97:
        return "MIDAS Subsystem\r\n";
    case 100:
        return "Ambient Light Monitors\r\n";
    default:
        return "Unknown\r\n";
    }
}

std::string HDLCDecoder::getFaultTypeName(int type)
{
    static constexpr const char *names[] = {
        "Unknown\r\n",
        "Unobtainable\r\n",
        "Mains Failed\r\n",
        "Aspect Failed\r\n",
        "DimmerFailed\r\n",
        "Amber Flasher Failed\r\n",
        "Flasher Sync Failed\r\n",
        "Aspect Undefined\r\n",
        "Battery Charger Fault\r\n",
        "ATS Loop Fault\r\n",
        "Red Flasher Failed\r\n",
        "Fan Failure\r\n",
        "Line Hogging\r\n",
        "Single Lamp Failure\r\n",
        "Heater Failed\r\n",
        "Reserved for MIDAS\r\n",
        "Reserved for MIDAS\r\n",
    };
    // The type indexes the table directly; negative or too-large types fall back to the first
    // entry, "Unknown".
    if (type < 0 || type >= static_cast<int>(std::size(names)))
        return names[0];
    return names[type];
}

std::string HDLCDecoder::getFaultDataText(int faultData, bool isLineHogging, bool isEmi)
{
    // Line hogging takes precedence over EMI. An EMI fault with zero data falls through to the
    // generic hex form: 12 gives "Failed SAC: 12" for EMI and "Fault Data: 0C" otherwise.
    if (isLineHogging)
        return format("Link Number: %02X\r\n", faultData);
    if (isEmi && faultData != 0)
        return format("Failed SAC: %02d\r\n", faultData);
    return format("Fault Data: %02X\r\n", faultData);
}

void HDLCDecoder::splitTestResult(int value, bool &lantern, bool &luminance, bool &temperature,
                                  bool &watchdog, bool &fibreOpticsMatrix, bool &power, bool &comms,
                                  bool &heater)
{
    // Bit 7 is lantern and bit 0 is heater, one flag per bit: 0x82 sets lantern and comms only.
    lantern = (value & 0x80) != 0;
    luminance = (value & 0x40) != 0;
    temperature = (value & 0x20) != 0;
    watchdog = (value & 0x10) != 0;
    fibreOpticsMatrix = (value & 0x08) != 0;
    power = (value & 0x04) != 0;
    comms = (value & 0x02) != 0;
    heater = (value & 0x01) != 0;
}

void HDLCDecoder::splitEmiStatus(int value, bool &aspectSetCorrectly, bool &aspectAdapted,
                                 bool &signalDeviceFaulty, bool &bright)
{
    // Only the low four bits are read; the upper bits are ignored.
    aspectSetCorrectly = (value & 0x01) != 0;
    aspectAdapted = (value & 0x02) != 0;
    signalDeviceFaulty = (value & 0x04) != 0;
    bright = (value & 0x08) != 0;
}

void HDLCDecoder::splitEmsStatus(int statusData, int statusReply, bool &lantern, bool &pixel, bool &message,
                                 bool &power, int &crc)
{
    // The top four bits of statusData are flags, and its low nibble with all of statusReply forms
    // a 12-bit CRC: 0x93 and 0x4C set lantern and power and give a crc of 3*256+76 = 844.
    lantern = (statusData & 0x80) != 0;
    pixel = (statusData & 0x40) != 0;
    message = (statusData & 0x20) != 0;
    power = (statusData & 0x10) != 0;
    crc = (statusData & 0x0F) * 256 + (statusReply & 0xFF);
}
