/*
 * Builds the detail text for one NMCS2 message from the fields an Nmcs2Decoder reads out of it.
 * describe and describeIp first work out whether the message concerns the indicator part of a
 * two-part sign, then describeMessage dispatches on the control field. Some fields (flasher
 * synchronisation, luminance, multi-message, device modification) have one reading for any sign.
 * Set, status reply, test and test result are instead read per device Kind, which is chosen from
 * the catalogue's sign family; sign types outside the catalogue get every reading under headings.
 * When a decoder accessor reports failure, that piece of text is empty.
 */
#include "comms/codec/Nmcs2TextDecoder.h"

#include "comms/codec/Nmcs2Decoder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace {

const char *const unknownName = "UNKNOWN";
const char *const undefinedName = "UNDEFINED";
// The sign types with which an uncatalogued device's VMS readings are made.
const char *const vmsSetType = "TR2095";
const char *const vmsMultiMessageType = "VMS_MM";
const char *const vmsCieType = "VMS_CIE";
// The indicator mnemonic that makes the indicator part of a two-part sign an intelligent one.
const char *const intelligentIndicatorType = "EMI94xx";
const char *const matrixIndicatorType = "EMI";

constexpr uint8_t noLevel = 0xFF;

// Formats into a 512-byte stack buffer first; vsnprintf returns the full length even when it
// truncates, so a longer result gets a second pass into a string of exactly that size. The va_list
// is restarted because the first pass used it up. A negative length (encoding error) gives the
// empty text. Example: a 600-character result gives length 600, which is at least 512, so a
// 600-character string is allocated and written with size 601, the extra byte being the
// terminating null std::string already keeps.
__attribute__((format(printf, 1, 2))) std::string format(const char *pattern, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    if (length < 0)
        return std::string();
    // Strictly less than the buffer size, because at 512 the last character was replaced by the
    // terminator.
    if (static_cast<size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(length));
    // Only a very long aspect name gets here.
    std::string text(static_cast<size_t>(length), '\0');
    va_start(arguments, pattern);
    std::vsnprintf(text.data(), text.size() + 1, pattern, arguments);
    va_end(arguments);
    return text;
}

const char *onOff(bool value)
{
    return value ? "ON" : "OFF";
}
const char *failOk(bool failed)
{
    return failed ? "FAIL" : "OK";
}
const char *faultOk(bool fault)
{
    return fault ? "FAULT" : "OK";
}
// Only 1 reads BRIGHT; 0 and any other value read DIM.
const char *brightDim(int bright)
{
    return bright == 1 ? "BRIGHT" : "DIM";
}
const char *testNo(bool tested)
{
    return tested ? "TEST" : "NO";
}
const char *failedOk(bool failed)
{
    return failed ? "FAILED" : "OK";
}
const char *yesNo(bool value)
{
    return value ? "YES" : "NO";
}

// The names of the characters of a multi-message (the BS4730 set of the signs: 0x23 is the pound
// sign and 0x7E the over line); bytes without a name show as '#' and two hexadecimal digits.
const std::array<std::string, 256> &characterNames()
{
    // Built once on first use; every byte first gets its '#XX' default, and the named ranges below
    // overwrite it. Example: 0x41 becomes "Latin capital letter A", while 0x90 keeps "#90".
    static const std::array<std::string, 256> names = [] {
        std::array<std::string, 256> table;
        for (int i = 0; i < 256; ++i)
            table[i] = format("#%02X", i);
        static const char *const punctuation[] = {
            "Space",           "Exclamation mark", "Quotation mark", "Pound sign",       "Dollar sign",
            "Percent sign",    "Ampersand",        "Apostrophe",     "Left parenthesis", "Right parenthesis",
            "Asterisk",        "Plus sign",        "Comma",          "Hyphen-minus",     "Full stop",
            "Solidus (slash)",
        };
        // Fills 0x20 to 0x2F in order, so the punctuation list must keep exactly sixteen entries
        // in code order.
        for (int i = 0; i < 16; ++i)
            table[0x20 + i] = punctuation[i];
        static const char *const digits[] = {"zero", "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
        for (int i = 0; i < 10; ++i)
            table['0' + i] = std::string("Digit ") + digits[i];
        static const char *const between[] = {"Colon",        "Semi-colon",        "Less-than sign",
                                              "Equals sign",  "Greater-than sign", "Question mark",
                                              "Commercial at"};
        // Fills 0x3A to 0x40, between the digits and the capital letters.
        for (int i = 0; i < 7; ++i)
            table[0x3A + i] = between[i];
        for (int i = 0; i < 26; ++i) {
            table['A' + i] = std::string("Latin capital letter ") + static_cast<char>('A' + i);
            table['a' + i] = std::string("Latin small letter ") + static_cast<char>('A' + i);
        }
        table[0x5B] = "Left square bracket";
        table[0x5C] = "Reverse solidus (backslash)";
        table[0x5D] = "Right square bracket";
        table[0x5E] = "Circumflex accent";
        table[0x5F] = "Low line";
        table[0x60] = "Grave accent";
        table[0x7B] = "Left curly bracket";
        table[0x7C] = "Vertical line";
        table[0x7D] = "Right curly bracket";
        table[0x7E] = "Over line";
        // The four shape names sit above the 7-bit range.
        table[0x80] = "Square";
        table[0x81] = "Circle";
        table[0x82] = "Diamond";
        table[0x83] = "Triangle";
        return table;
    }();
    return names;
}

// Any uint8_t indexes inside the 256 entries, and the pointer stays valid for the program's life
// because the table is a function-local static.
const char *characterName(uint8_t byte)
{
    return characterNames()[byte].c_str();
}

} // namespace

Nmcs2TextDecoder::Nmcs2TextDecoder(const Nmcs2Decoder *decoder) : m_decoder(decoder) {}

Nmcs2TextDecoder::~Nmcs2TextDecoder() = default;

std::string Nmcs2TextDecoder::describe(const std::string &signType, uint8_t indicatorAddress,
                                       const std::string &indicatorMnemonic, bool aspectNotAsSet) const
{
    // Without a decoder there is nothing to read, so the text is empty.
    if (!m_decoder)
        return std::string();
    // A serial message belongs to the indicator part when its address equals the indicator's
    // address.
    const bool partIsIndicator = m_decoder->getAddress() == indicatorAddress;
    return describeMessage(false, partIsIndicator, signType, indicatorMnemonic, aspectNotAsSet);
}

std::string Nmcs2TextDecoder::describeIp(const std::string &addressText, const std::string &signType,
                                         const std::string &indicatorAddressText,
                                         const std::string &indicatorMnemonic, bool aspectNotAsSet) const
{
    if (!m_decoder)
        return std::string();
    // Exact text comparison: two differently written forms of the same address count as different.
    const bool partIsIndicator = addressText == indicatorAddressText;
    return describeMessage(true, partIsIndicator, signType, indicatorMnemonic, aspectNotAsSet);
}

std::string Nmcs2TextDecoder::describeMessage(bool ip, bool partIsIndicator, const std::string &signType,
                                              const std::string &indicatorMnemonic, bool aspectNotAsSet) const
{
    // Only the four sign-dependent fields fall out of this switch; every other field returns its
    // fixed reading here or the empty text.
    const ControlField field = m_decoder->getControlField(true);
    switch (field) {
    case CF_SET:
    case CF_STATUS_REPLY:
    case CF_TEST:
    case CF_TEST_RESULT:
        break;
    case CF_FLASHER_SYNCHRONISATION:
        return describeFlasherSynchronisation();
    case CF_LUMINANCE:
        return describeLuminance();
    case CF_MULTI_MESSAGE_INCOMPLETE:
    case CF_MULTI_MESSAGE_COMPLETE: {
        std::string body;
        // Serial incomplete messages show one part, serial complete ones the end frame, and IP
        // complete ones the whole message; an IP incomplete message leaves the body empty.
        if (field == CF_MULTI_MESSAGE_COMPLETE)
            body = ip ? describeIpMultiMessage() : describeMultiMessageEnd();
        else if (!ip)
            body = describeMultiMessagePart();
        // An empty body is returned as is; otherwise, for sign types outside the catalogue, the
        // body gets the EMS heading, as describeUncatalogued would give it.
        if (body.empty() || ConfigurationManager::getInstance()->getSignFamily(signType) != sfNone)
            return body;
        return "\r\n\r\nEMS:" + body;
    }
    case CF_DEVICE_MODIFICATION_REPLY:
        return describeDeviceModificationReply();
    default:
        return std::string();
    }

    Reading reading;
    reading.ip = ip;
    reading.aspectMnemonic = signType;
    reading.aspectNotAsSet = aspectNotAsSet;
    // The family of the sign type decides the Kind; VMS signs further split by their catalogued
    // protocol.
    const SignFamily family = ConfigurationManager::getInstance()->getSignFamily(signType);
    switch (family) {
    case sfEMI:
        reading.kind = Kind::Emi;
        break;
    case sfEMS:
        reading.kind = Kind::Ems;
        break;
    case sfVMS:
        reading.kind = vmsKind(signType);
        break;
    case sfEMI94xx:
        reading.kind = Kind::Emi94xx;
        break;
    case sfMS3:
    case sfMS4:
        // A two-part sign: the message belongs to its indicator part or to its message-sign part.
        // Drive codes are named on the indicator's type, and only for a type the catalogue knows.
        reading.aspectMnemonic = indicatorMnemonic;
        // An MS3 or MS4 type unknown to the catalogue turns the aspect lookup off, so every aspect
        // reads UNKNOWN.
        reading.aspectLookup = family == sfMS3
                                   ? ConfigurationManager::getInstance()->findMS3Sign(signType) != nullptr
                                   : ConfigurationManager::getInstance()->findMS4Sign(signType) != nullptr;
        // The indicator part is checked first; otherwise the sign type itself may name an
        // indicator, and anything else is the message-sign part. Example: an MS4 message not at
        // the indicator address whose sign type is "EMI" reads as Kind::Emi.
        if (partIsIndicator) {
            reading.indicatorPart = true;
            reading.kind = indicatorMnemonic == intelligentIndicatorType ? Kind::Emi94xx : Kind::Emi;
        } else if (signType == intelligentIndicatorType) {
            reading.kind = Kind::Emi94xx;
        } else if (signType == matrixIndicatorType) {
            reading.kind = Kind::Emi;
        } else {
            reading.kind = Kind::Ems;
        }
        break;
    case sfNone:
        // A sign type outside the catalogue gets all readings, not one.
        return describeUncatalogued(field, ip);
    default:
        // The AMS family has no reading.
        return std::string();
    }
    return describeByKind(field, reading);
}

// Reached only for the four fields describeMessage lets through, so the default branch just guards
// the enum.
std::string Nmcs2TextDecoder::describeByKind(ControlField field, const Reading &reading) const
{
    switch (field) {
    case CF_SET:
        return describeSet(reading);
    case CF_STATUS_REPLY:
        return describeStatusReply(reading);
    case CF_TEST:
        return describeTest(reading);
    case CF_TEST_RESULT:
        return describeTestResult(reading);
    default:
        return std::string();
    }
}

std::string Nmcs2TextDecoder::describeUncatalogued(ControlField field, bool ip) const
{
    // Without a catalogued type every reading of the message is shown, each under its heading.
    struct Heading {
        const char *text;
        const char *signType;
        bool vms;
    };
    // VMS readings appear only for Set and Status reply, since the VMS kinds have no test or
    // test-result reading.
    const bool allKinds = field == CF_SET || field == CF_STATUS_REPLY;
    const Heading all[] = {
        {"\r\n\r\nEMI:", unknownName, false},
        {"\r\n\r\nEMS:", unknownName, false},
        {"\r\n\r\nVMS (Set Protocol):", vmsSetType, true},
        {"\r\n\r\nVMS (Multi-Message Protocol):", vmsMultiMessageType, true},
        {field == CF_STATUS_REPLY ? "\r\n\r\nVMS (CIE):\r\n" : "\r\n\r\nVMS (CIE):", vmsCieType, true},
        {"\r\n\r\nEMI94xx:", unknownName, false},
    };
    // Runs parallel to all; the three VMS entries are never used, because vmsKind picks the kind
    // for those rows. Example: a test message yields the EMI, EMS and EMI94xx headings, each
    // followed by describeTest for that kind.
    const Kind plainKinds[] = {Kind::Emi, Kind::Ems, Kind::VmsSet, Kind::VmsSet, Kind::VmsSet, Kind::Emi94xx};

    std::string text;
    for (size_t i = 0; i < std::size(all); ++i) {
        if (all[i].vms && !allKinds)
            continue;
        // A fresh reading keeps the defaults: aspect lookup on, not an indicator part, and no
        // lantern mismatch word.
        Reading reading;
        reading.ip = ip;
        reading.aspectMnemonic = all[i].signType;
        reading.kind = all[i].vms ? vmsKind(all[i].signType) : plainKinds[i];
        text += all[i].text;
        text += describeByKind(field, reading);
    }
    return text;
}

std::string Nmcs2TextDecoder::describeSet(const Reading &reading) const
{
    bool red = false, amber = false, lanterns = false;
    int bright = 0;
    uint8_t code = 0, sac = 0;
    // The outputs are filled also when the accessor reports red and amber both on or a SAC
    // outside the catalogue; the text shows what the message holds.
    switch (reading.kind) {
    case Kind::Emi:
        m_decoder->getSetCommand(red, amber, bright, code);
        return format("\r\nAspect: %s (Drive Code: %02XH)\r\nDim/Bright: %s\r\nAmber: %s\r\nRed: %s",
                      driveCodeAspectName(reading, code).c_str(), code, brightDim(bright), onOff(amber),
                      onOff(red));
    case Kind::Ems:
    case Kind::VmsMultiMessage:
        // EMS and multi-message VMS share the single lantern override flag.
        m_decoder->getLanternOverride(lanterns);
        return format("\r\nLanterns (Override): %s", onOff(lanterns));
    case Kind::VmsSet:
        m_decoder->getSetCommand(red, amber, bright, code);
        return format("\r\nFace code: %02XH (%d)\r\nDim/Bright: N/A\r\nLanterns: %s", code, code, onOff(red));
    case Kind::VmsCie:
        m_decoder->getSetCommand(red, amber, bright, code);
        return format("\r\nFace code: %02XH (%d)\r\nDim/Bright: N/A\r\nLanterns: N/A", code, code);
    case Kind::Emi94xx:
        m_decoder->getSetAspectCode(sac);
        // Only an IP message outside the indicator part ends with an extra CR LF.
        return format(reading.ip && !reading.indicatorPart ? "\r\nAspect: %s (SAC: %02d)\r\n"
                                                           : "\r\nAspect: %s (SAC: %02d)",
                      sacAspectName(reading, sac).c_str(), sac);
    }
    return std::string();
}

std::string Nmcs2TextDecoder::describeStatusReply(const Reading &reading) const
{
    switch (reading.kind) {
    case Kind::Emi: {
        bool flasherSyncFailed = false, lampFailed = false, red = false, amber = false, aspectShown = false,
             heaterOk = false;
        int bright = 0;
        uint8_t driveCode = 0;
        // A failed read gives the empty text rather than defaults.
        if (!m_decoder->getEmiStatusReply(flasherSyncFailed, lampFailed, red, amber, aspectShown, bright,
                                          heaterOk, driveCode))
            return std::string();
        std::string text = format("\r\nFlasher Synchronisation: %s\r\nLamp: %s\r\nRed: %s\r\nAmber: "
                                  "%s\r\n%s: %s\r\nAspect: %s (Drive "
                                  "Code: %02XH)",
                                  failOk(flasherSyncFailed), failOk(lampFailed), onOff(red), onOff(amber),
                                  aspectShown ? "Dim/Bright" : "Heater",
                                  aspectShown ? brightDim(bright) : (heaterOk ? "OK" : "FAULT"),
                                  driveCodeAspectName(reading, driveCode).c_str(), driveCode);
        // The OK or Error word comes from the log entry's flag and is left off for the indicator
        // part of a two-part sign.
        if (!reading.indicatorPart)
            text += reading.aspectNotAsSet ? " Error" : " OK";
        return text;
    }
    case Kind::Ems: {
        bool lantern = false, pixel = false, message = false, power = false;
        uint16_t crc = 0;
        if (!m_decoder->getEmsStatusReply(lantern, pixel, message, power, crc))
            return std::string();
        return format("\r\nLantern: %s\r\nPixel: %s\r\nMessage: %s\r\nPower: %s\r\nCRC: %03XH",
                      failOk(lantern), failOk(pixel), failOk(message), failOk(power), crc);
    }
    case Kind::VmsMultiMessage: {
        bool lantern = false, lamp = false, message = false, power = false;
        uint16_t crc = 0;
        if (!m_decoder->getVmsMultiMessageStatusReply(lantern, lamp, message, power, crc))
            return std::string();
        return format("\r\nLantern/Dim/Bright: %s\r\nLamp/LED: %s\r\nMessage: %s\r\nPower: %s\r\nCRC: %03XH",
                      failOk(lantern), failOk(lamp), failOk(message), failOk(power), crc);
    }
    case Kind::VmsSet: {
        uint8_t face = 0;
        bool flasherSync = false, lanterns = false, message = false, lighting = false, data = false,
             heaterFan = false, dimmer = false, maintenance = false, lanternsSet = false;
        if (!m_decoder->getVmsSetStatusReply(face, flasherSync, lanterns, message, lighting, data, heaterFan,
                                             dimmer, maintenance, lanternsSet))
            return std::string();
        return format(
            "\r\nFlasher Synchronisation: %s\r\nLanterns: %s\r\nMessage: %s\r\nLighting: %s\r\nData: "
            "%s\r\nHeater/Fan: %s\r\nDimmer Monitor: %s\r\nMaintenance: %s\r\nLanterns set: %s\r\nFace "
            "code: %02XH (%d)",
            failOk(flasherSync), failOk(lanterns), failOk(message), failOk(lighting), failOk(data),
            failOk(heaterFan), onOff(dimmer), onOff(maintenance), onOff(lanternsSet), face, face);
    }
    case Kind::VmsCie: {
        uint8_t face = 0;
        int bright = 0;
        bool lanternsSet = false, flasherSync = false, lanternsFailed = false;
        // The same status bytes are shown in three readings; only the decode-mode read gates the
        // text.
        if (!m_decoder->getCieDecodeModeStatus(face, bright, lanternsSet, flasherSync))
            return std::string();
        std::string text = "\r\nDECODE MODE:";
        text += format("\r\nFlasher Synchronisation: %s\r\nLanterns set: %s\r\nDim/Bright: %s\r\nFace code: "
                       "%02XH (%d)",
                       failOk(flasherSync), onOff(lanternsSet), brightDim(bright), face, face);
        // face and flasherSync are reused, so the NMCS1 block shows the values this call writes
        // into them.
        m_decoder->getCieNmcs1ModeStatus(face, lanternsFailed, flasherSync);
        text += "\r\nNMCS1 MODE:";
        text += format("\r\nFlasher Synchronisation: %s\r\nLanterns: %s\r\nFace code: %02XH (%d)",
                       failOk(flasherSync), failOk(lanternsFailed), face, face);
        text += "\r\nTRANSPARENT MODE:";
        // Transparent mode shows both raw data bytes as eight binary digits.
        text += format("\r\nDB1: %s\r\nDB2: %s", toBinary(m_decoder->getDataByte1(), 8).c_str(),
                       toBinary(m_decoder->getDataByte2(), 8).c_str());
        return text;
    }
    case Kind::Emi94xx: {
        bool setIncorrect = false, adaptation = false, faulty = false, red = false, amber = false,
             flasherSync = false, heater = false;
        int bright = 0;
        uint8_t sac = 0;
        if (!m_decoder->getEmi94xxStatusReply(setIncorrect, adaptation, faulty, bright, red, amber,
                                              flasherSync, heater, sac))
            return std::string();
        return format(
            "\r\nSet: %s\r\nAdpation: %s\r\nFaulty: %s\r\nDim/Bright: %s\r\nRed Lanterns: %s\r\nAmber "
            "Lanterns: %s\r\nFlasher Synch: %s\r\nHeater: %s\r\nAspect: %s (SAC: %02d)",
            setIncorrect ? "INCORRECT" : "CORRECT", yesNo(adaptation), yesNo(faulty), brightDim(bright),
            failedOk(red), failedOk(amber), failedOk(flasherSync), failedOk(heater),
            sacAspectName(reading, sac).c_str(), sac);
    }
    }
    return std::string();
}

std::string Nmcs2TextDecoder::describeTest(const Reading &reading) const
{
    switch (reading.kind) {
    case Kind::Emi: {
        bool red = false, amber = false;
        uint8_t code = 0;
        if (!m_decoder->getTestCommand(red, amber, code))
            return std::string();
        return format("\r\nAspect: %s (Drive Code: %02XH)\r\nAmber: %s\r\nRed: %s",
                      driveCodeAspectName(reading, code).c_str(), code, testNo(amber), testNo(red));
    }
    case Kind::Ems: {
        uint8_t code = 0;
        if (!m_decoder->getTestCode(code))
            return std::string();
        // Test codes 0 to 3 have names; any other code reads "Invalid Test".
        switch (code) {
        case 0:
            return "\r\nTest: 1";
        case 1:
            return "\r\nEnd Test 2";
        case 2:
            return "\r\nStart Test 2";
        case 3:
            return "\r\nIncrement Test 2";
        default:
            return "\r\nInvalid Test";
        }
    }
    case Kind::Emi94xx: {
        uint8_t sac = 0;
        if (!m_decoder->getTestAspectCode(sac))
            return std::string();
        // SAC 0 is the heater and lantern test rather than an aspect.
        if (sac == 0)
            return format("\r\nTest: Heater & Lanterns (SAC: %02d)", 0);
        return format("\r\nAspect: %s (SAC: %02d)", sacAspectName(reading, sac).c_str(), sac);
    }
    default:
        // Signs of the VMS kinds have no test reading.
        return std::string();
    }
}

std::string Nmcs2TextDecoder::describeTestResult(const Reading &reading) const
{
    // Shared by the serial and IP forms so each result line is laid out the same way.
    auto intelligentResult = [this, &reading](uint8_t sac, const char *result) {
        if (sac == 0)
            return format("\r\nTest: Heater & Lanterns (SAC: %02d)\r\n%s", 0, result);
        return format("\r\nAspect: %s (SAC: %02d)\r\n%s", sacAspectName(reading, sac).c_str(), sac, result);
    };
    switch (reading.kind) {
    case Kind::Emi: {
        bool passed = false;
        if (!m_decoder->getTestPassed(passed))
            return std::string();
        return passed ? "\r\nPASS" : "\r\nFAIL";
    }
    case Kind::Ems: {
        bool lantern = false, luminance = false, temperature = false, watchdog = false, fibre = false,
             power = false, comms = false, heater = false;
        if (!m_decoder->getEmsTestResult(lantern, luminance, temperature, watchdog, fibre, power, comms,
                                         heater))
            return std::string();
        return format("\r\nLantern: %s\r\nLuminance: %s\r\nTemperature: %s\r\nWatchdog: %s\r\nFibre Optics "
                      "Matrix: %s\r\nPower: %s\r\nComms: %s\r\nHeater: %s",
                      failOk(lantern), faultOk(luminance), temperature ? "ALARM" : "OK",
                      watchdog ? "RESET" : "OK", failOk(fibre), failOk(power), failOk(comms),
                      faultOk(heater));
    }
    case Kind::Emi94xx: {
        // A serial message carries one SAC and result; the IP form carries a list.
        if (!reading.ip) {
            uint8_t sac = 0;
            bool passed = false;
            if (!m_decoder->getEmi94xxTestResult(sac, passed))
                return std::string();
            return intelligentResult(sac, passed ? "PASS" : "FAIL");
        }
        int count = 0;
        uint8_t sacs[MessageDecoder::maxIpTestResults] = {};
        bool passed[MessageDecoder::maxIpTestResults] = {};
        if (!m_decoder->getIpTestResults(count, sacs, passed))
            return std::string();
        std::string text;
        // The loop also stops at maxIpTestResults, whatever count the decoder reports. Example:
        // count 2 gives two blocks, each beginning with a blank line and with a blank line before
        // its PASS or FAIL.
        for (int i = 0; i < count && i < MessageDecoder::maxIpTestResults; ++i)
            text += "\r\n" + intelligentResult(sacs[i], passed[i] ? "\r\nPASS" : "\r\nFAIL");
        return text;
    }
    default:
        // Signs of the VMS kinds have no test result reading.
        return std::string();
    }
}

std::string Nmcs2TextDecoder::describeFlasherSynchronisation() const
{
    int bright = 0;
    if (!m_decoder->getFlasherSynchronisation(bright))
        return std::string();
    return format("\r\nDim/Bright: %s", brightDim(bright));
}

std::string Nmcs2TextDecoder::describeLuminance() const
{
    bool dimBrightGiven = false;
    int bright = 0;
    uint8_t level = 0;
    if (!m_decoder->getLuminance(dimBrightGiven, bright, level))
        return std::string();
    // Without a dim/bright state in the message the state comes from the ambient light monitor.
    const char *state = dimBrightGiven ? brightDim(bright) : "N/A (from ALM)";
    // The noLevel marker reads "Not available" instead of a number.
    if (level == noLevel)
        return format("\r\nDim/Bright: %s\r\nLevel: Not available", state);
    return format("\r\nDim/Bright: %s\r\nLevel: %d", state, level);
}

std::string Nmcs2TextDecoder::describeMultiMessagePart() const
{
    uint8_t data1 = 0, data2 = 0;
    if (!m_decoder->getMultiMessagePart(data1, data2))
        return std::string();
    // Each data byte is shown both in hex and by its character name.
    return format("\r\nDB1: 0x%02X (%s), DB2: 0x%02X (%s)", data1, characterName(data1), data2,
                  characterName(data2));
}

std::string Nmcs2TextDecoder::describeMultiMessageEnd() const
{
    bool lanterns = false;
    uint16_t crc = 0;
    if (!m_decoder->getMultiMessageEnd(lanterns, crc))
        return std::string();
    return format("\r\nLanterns: %s\r\nCRC: %03XH", onOff(lanterns), crc);
}

std::string Nmcs2TextDecoder::describeIpMultiMessage() const
{
    std::string bytes;
    bool lanterns = false;
    uint16_t crc = 0;
    if (!m_decoder->getIpMultiMessage(bytes, lanterns, crc))
        return std::string();
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(bytes[i]);
        // Bytes are numbered from DB1, one line each.
        text += format("\r\nDB%d: 0x%02X (%s)", static_cast<int>(i + 1), byte, characterName(byte));
    }
    text += format("\r\nLanterns: %s\r\nCRC: %03XH", onOff(lanterns), crc);
    return text;
}

std::string Nmcs2TextDecoder::describeDeviceModificationReply() const
{
    uint8_t storesType = 0, softwareModification = 0;
    if (!m_decoder->getDeviceModificationReply(storesType, softwareModification))
        return std::string();
    // Each value is shown as three octal digits and as hex.
    return format("\r\nStores type: %s oct (%02XH)\r\nSoftware modification: %s oct (%02XH)",
                  toOctal3(storesType).c_str(), storesType, toOctal3(softwareModification).c_str(),
                  softwareModification);
}

// A sign type missing from the catalogue, or one with any other protocol, reads with the Set
// protocol.
Nmcs2TextDecoder::Kind Nmcs2TextDecoder::vmsKind(const std::string &signType) const
{
    const auto sign = ConfigurationManager::getInstance()->findVariMessageSign(signType);
    if (!sign)
        return Kind::VmsSet;
    switch (sign->getProtocol()) {
    case VariMessageSign::protocolMultiMessage:
        return Kind::VmsMultiMessage;
    case VariMessageSign::protocolCie:
        return Kind::VmsCie;
    default:
        return Kind::VmsSet;
    }
}

// The name comes through a chain: lookup flag, then the matrix indicator of the reading's
// mnemonic, then the aspect by indicator id and drive code; a miss at any step gives UNKNOWN.
std::string Nmcs2TextDecoder::driveCodeAspectName(const Reading &reading, int driveCode) const
{
    if (!reading.aspectLookup)
        return unknownName;
    const auto indicator = ConfigurationManager::getInstance()->findMatrixIndicator(reading.aspectMnemonic);
    if (!indicator)
        return unknownName;
    const auto aspect =
        ConfigurationManager::getInstance()->getAspectByDriveCode(indicator->getId(), driveCode);
    return aspect ? aspect->getMnemonic() : std::string(unknownName);
}

// SAC names are not tied to an indicator; with the lookup off the name is UNKNOWN, and a code
// without a combination is UNDEFINED.
std::string Nmcs2TextDecoder::sacAspectName(const Reading &reading, int sac) const
{
    if (!reading.aspectLookup)
        return unknownName;
    const auto combination = ConfigurationManager::getInstance()->findAspectLanCombinationByCode(sac);
    return combination ? combination->getMnemonic() : std::string(undefinedName);
}
