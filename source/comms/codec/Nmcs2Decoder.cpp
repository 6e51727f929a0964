/*
 * Turns a received message into typed values. Each accessor first checks through hasEffectiveField
 * that the message is valid and carries the expected control field. It then splits data bytes 1
 * and 2, or the IP payload, into flags, codes and CRCs with a few shared bit helpers. When the
 * field does not match, an accessor returns false and leaves its outputs alone, although the IP
 * accessors clear their output first. All byte reads go through the subclass's frame-level
 * operations, so the same rules serve serial frames and IP messages. isDataValid adds per-field
 * range checks and looks up the sign type in the configuration to choose the indicator rules.
 */
#include "comms/codec/Nmcs2Decoder.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MatrixIndicator.h"

namespace {

constexpr uint8_t bit7 = 0x80;
constexpr uint8_t bit6 = 0x40;
constexpr uint8_t bit5 = 0x20;
constexpr uint8_t bit4 = 0x10;
constexpr uint8_t bit3 = 0x08;
constexpr uint8_t bit2 = 0x04;
constexpr uint8_t bit1 = 0x02;
constexpr uint8_t bit0 = 0x01;
// The low five bits of data byte 2 hold the drive code, which leaves bits 7, 6 and 5 for red,
// amber and brightness.
constexpr uint8_t driveCodeMask = 0x1F;
constexpr uint8_t faceCodeMask = 0x0F;
// Only the low four bits of the high byte belong to the 12-bit CRC, because bit 7 carries a flag.
constexpr uint8_t crcHighMask = 0x0F;
// 0xFF in both data bytes of a test-result request asks for all results. 0xFF as data byte 1 of a
// luminance message means no dim/bright state, and 0xFF as data byte 2 is the no-level value that
// is accepted besides levels 0 to 15.
constexpr uint8_t allTestResults = 0xFF;
constexpr uint8_t noDimBrightState = 0xFF;
constexpr uint8_t noLuminanceLevel = 0xFF;
constexpr uint8_t maximumLuminanceLevel = 15;

// True when any bit of mask is set in byte.
bool has(uint8_t byte, uint8_t mask)
{
    return (byte & mask) != 0;
}

// Runs read and answers true when the message carries the control field asked for (effective);
// answers false, every output left alone, otherwise.
template <class Read> bool readIf(bool effective, Read &&read)
{
    if (!effective)
        return false;
    read();
    return true;
}

// The lantern bits and drive code of a Set or Test command's data byte 2, laid out alike in an
// indicator's status reply.
void decodeDrive(uint8_t data2, bool &red, bool &amber, uint8_t &code)
{
    red = has(data2, bit7);
    amber = has(data2, bit6);
    code = data2 & driveCodeMask;
}

// A flag in bit 7 and a 12-bit CRC in the other bits of the two bytes: a sign's status reply and the
// lanterns/CRC trailer of a multi-part message.
void decodeFlagAndCrc(uint8_t high, uint8_t low, bool &flag, uint16_t &crc)
{
    flag = has(high, bit7);
    // For high 0x9A and low 0x34 the flag is true and the CRC is 0xA34.
    crc = static_cast<uint16_t>(((high & crcHighMask) << 8) | low);
}

} // namespace

Nmcs2Decoder::Nmcs2Decoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress)
    : MessageDecoder(packet, ipMode, sourceAddress)
{
}

Nmcs2Decoder::~Nmcs2Decoder() = default;

// Both data bytes pass through unchanged, and the caller gives them their meaning.
bool Nmcs2Decoder::getAcknowledgement(uint8_t &data1, uint8_t &data2) const
{
    return readIf(hasEffectiveField(CF_ACKNOWLEDGEMENT), [&] {
        data1 = getDataByte1();
        data2 = getDataByte2();
    });
}

// IP only. The whole payload after the control byte becomes the acknowledgement bytes, and bytes
// is emptied even when false is returned.
bool Nmcs2Decoder::getIpAcknowledgement(DataPacket &bytes) const
{
    bytes.clear();
    if (!m_ipMode || !hasEffectiveField(CF_ACKNOWLEDGEMENT))
        return false;
    const std::string payload = getPayload();
    bytes.appendBytes(reinterpret_cast<const uint8_t *>(payload.data()), static_cast<int>(payload.size()));
    return true;
}

bool Nmcs2Decoder::getDeviceModificationReply(uint8_t &storesType, uint8_t &softwareModification) const
{
    return readIf(hasEffectiveField(CF_DEVICE_MODIFICATION_REPLY), [&] {
        storesType = getDataByte1();
        softwareModification = getDataByte2();
    });
}

bool Nmcs2Decoder::isDeviceModificationRequest() const
{
    return hasEffectiveField(CF_DEVICE_MODIFICATION_REQUEST);
}

// Only bit 0 of data byte 1 is read as the bright flag, while isDataValid accepts only 0 or 1 in
// that byte.
bool Nmcs2Decoder::getFlasherSynchronisation(int &bright) const
{
    return readIf(hasEffectiveField(CF_FLASHER_SYNCHRONISATION),
                  [&] { bright = has(getDataByte1(), bit0) ? 1 : 0; });
}

// Data byte 1 of 0 or 1 gives dim or bright. Any other value, such as the 0xFF from
// encodeLuminanceLevel, leaves dimBrightGiven false and bright 0, while level still takes data
// byte 2.
bool Nmcs2Decoder::getLuminance(bool &dimBrightGiven, int &bright, uint8_t &level) const
{
    return readIf(hasEffectiveField(CF_LUMINANCE), [&] {
        const uint8_t data1 = getDataByte1();
        dimBrightGiven = data1 == 0 || data1 == 1;
        bright = data1 == 1 ? 1 : 0;
        level = getDataByte2();
    });
}

// The outputs are written before the final check, so with both lantern bits set they hold the
// decoded values while false is returned. For example, data byte 2 of 0xA3 gives red, no amber,
// bright, code 3 and true.
bool Nmcs2Decoder::getSetCommand(bool &red, bool &amber, int &bright, uint8_t &code) const
{
    if (!hasEffectiveField(CF_SET))
        return false;
    const uint8_t data2 = getDataByte2();
    decodeDrive(data2, red, amber, code);
    bright = has(data2, bit5) ? 1 : 0;
    return !(red && amber);
}

bool Nmcs2Decoder::getLanternOverride(bool &lanterns) const
{
    return readIf(hasEffectiveField(CF_SET), [&] { lanterns = has(getDataByte2(), bit6); });
}

// The whole of data byte 2 is the aspect code, which must lie between 1 and the configured
// aspect/lantern combination count. sac is written even when the code is out of range.
bool Nmcs2Decoder::getSetAspectCode(uint8_t &sac) const
{
    if (!hasEffectiveField(CF_SET))
        return false;
    sac = getDataByte2();
    return sac >= 1 && sac <= ConfigurationManager::getInstance()->getAspectLanCombinationCount();
}

bool Nmcs2Decoder::isStatusRequest() const
{
    return hasEffectiveField(CF_STATUS_REQUEST);
}

bool Nmcs2Decoder::getEmiStatusReply(bool &flasherSyncFailed, bool &lampFailed, bool &red, bool &amber,
                                     bool &aspectShown, int &bright, bool &heaterOk, uint8_t &driveCode) const
{
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        const uint8_t data2 = getDataByte2();
        flasherSyncFailed = has(data1, bit7);
        lampFailed = has(data1, bit6);
        decodeDrive(data2, red, amber, driveCode);
        // Either lantern bit or a non-zero drive code means an aspect shows. Only one of bright
        // and heaterOk is then written, and the other keeps the value it had.
        aspectShown = red || amber || driveCode != 0;
        // Bit 5 tells dim from bright while an aspect shows, and the heater state of a blank indicator.
        if (aspectShown)
            bright = has(data2, bit5) ? 1 : 0;
        else
            heaterOk = has(data2, bit5);
    });
}

// Data byte 1 carries four flags in bits 7 to 4 above the CRC's top four bits. lanternFailed is
// the bit-7 flag that decodeFlagAndCrc returns.
bool Nmcs2Decoder::getEmsStatusReply(bool &lanternFailed, bool &pixelFailed, bool &messageFailed,
                                     bool &powerFailed, uint16_t &crc) const
{
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        decodeFlagAndCrc(data1, getDataByte2(), lanternFailed, crc);
        pixelFailed = has(data1, bit6);
        messageFailed = has(data1, bit5);
        powerFailed = has(data1, bit4);
    });
}

bool Nmcs2Decoder::getCieDecodeModeStatus(uint8_t &faceCode, int &bright, bool &lanternsSet,
                                          bool &flasherSyncFailed) const
{
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        faceCode = getDataByte2() & faceCodeMask;
        bright = has(data1, bit0) ? 1 : 0;
        lanternsSet = has(data1, bit1);
        flasherSyncFailed = has(data1, bit7);
    });
}

// Uses the same face code and bit 7 as getCieDecodeModeStatus, but reads bit 1 as a lantern
// failure instead of lanterns set, and takes no brightness.
bool Nmcs2Decoder::getCieNmcs1ModeStatus(uint8_t &faceCode, bool &lanternsFailed,
                                         bool &flasherSyncFailed) const
{
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        faceCode = getDataByte2() & faceCodeMask;
        lanternsFailed = has(data1, bit1);
        flasherSyncFailed = has(data1, bit7);
    });
}

// This reply has the byte layout of an EMS status reply, so it defers to getEmsStatusReply under
// the VMS names.
bool Nmcs2Decoder::getVmsMultiMessageStatusReply(bool &lanternOrDimBrightFailed, bool &lampOrLedFailed,
                                                 bool &messageFailed, bool &powerFailed, uint16_t &crc) const
{
    return getEmsStatusReply(lanternOrDimBrightFailed, lampOrLedFailed, messageFailed, powerFailed, crc);
}

bool Nmcs2Decoder::getVmsSetStatusReply(uint8_t &faceCode, bool &flasherSyncFailed, bool &lanternsFailed,
                                        bool &messageFailed, bool &lightingFailed, bool &dataFailed,
                                        bool &heaterOrFanFailed, bool &dimmerMonitor, bool &maintenance,
                                        bool &lanternsSet) const
{
    // All eight bits of data byte 1 are flags. Data byte 2 gives only the face code in its low
    // bits and lanternsSet in bit 7.
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        const uint8_t data2 = getDataByte2();
        faceCode = data2 & faceCodeMask;
        flasherSyncFailed = has(data1, bit7);
        lanternsFailed = has(data1, bit6);
        messageFailed = has(data1, bit5);
        lightingFailed = has(data1, bit4);
        dataFailed = has(data1, bit3);
        heaterOrFanFailed = has(data1, bit2);
        dimmerMonitor = has(data1, bit0);
        maintenance = has(data1, bit1);
        lanternsSet = has(data2, bit7);
    });
}

bool Nmcs2Decoder::getEmi94xxStatusReply(bool &setIncorrect, bool &adaptation, bool &faulty, int &bright,
                                         bool &redLanternsFailed, bool &amberLanternsFailed,
                                         bool &flasherSyncFailed, bool &heaterFailed, uint8_t &sac) const
{
    return readIf(hasEffectiveField(CF_STATUS_REPLY), [&] {
        const uint8_t data1 = getDataByte1();
        // A clear bit 0 is reported as an incorrect set, so the bit is inverted here.
        setIncorrect = !has(data1, bit0);
        adaptation = has(data1, bit1);
        faulty = has(data1, bit2);
        bright = has(data1, bit3) ? 1 : 0;
        redLanternsFailed = has(data1, bit4);
        amberLanternsFailed = has(data1, bit5);
        flasherSyncFailed = has(data1, bit6);
        heaterFailed = has(data1, bit7);
        sac = getDataByte2();
    });
}

// This and the next two accessors read the same Test data byte 2 in three ways: split into
// lanterns and a drive code, or taken whole as a test code or as an aspect code. The caller picks
// the one that fits the device.
bool Nmcs2Decoder::getTestCommand(bool &red, bool &amber, uint8_t &code) const
{
    return readIf(hasEffectiveField(CF_TEST), [&] { decodeDrive(getDataByte2(), red, amber, code); });
}

bool Nmcs2Decoder::getTestCode(uint8_t &code) const
{
    return readIf(hasEffectiveField(CF_TEST), [&] { code = getDataByte2(); });
}

bool Nmcs2Decoder::getTestAspectCode(uint8_t &sac) const
{
    return readIf(hasEffectiveField(CF_TEST), [&] { sac = getDataByte2(); });
}

bool Nmcs2Decoder::isRequestTestResult() const
{
    return hasEffectiveField(CF_REQUEST_TEST_RESULT);
}

bool Nmcs2Decoder::getTestPassed(bool &passed) const
{
    // Zero means passed and any other value failed, which matches the 0 or 0xFF that
    // encodeTestResult writes.
    return readIf(hasEffectiveField(CF_TEST_RESULT), [&] { passed = getDataByte2() == 0; });
}

bool Nmcs2Decoder::getEmsTestResult(bool &lantern, bool &luminance, bool &temperature, bool &watchdog,
                                    bool &fibreOpticsMatrix, bool &power, bool &comms, bool &heater) const
{
    // Each bit of data byte 1 is one test's flag, from bit 7 for the lantern down to bit 0 for the
    // heater. Data byte 2 is not read.
    return readIf(hasEffectiveField(CF_TEST_RESULT), [&] {
        const uint8_t data1 = getDataByte1();
        lantern = has(data1, bit7);
        luminance = has(data1, bit6);
        temperature = has(data1, bit5);
        watchdog = has(data1, bit4);
        fibreOpticsMatrix = has(data1, bit3);
        power = has(data1, bit2);
        comms = has(data1, bit1);
        heater = has(data1, bit0);
    });
}

bool Nmcs2Decoder::getEmi94xxTestResult(uint8_t &sac, bool &passed) const
{
    if (!isValid())
        return false;
    if (getControlField(true) == CF_TEST_RESULT) {
        sac = getDataByte1();
        passed = getDataByte2() == 0;
    }
    return true;
}

// count is reset before any check, so it is 0 when false is returned, and also when the message
// carries another field and true is returned. A payload of odd length fails. For example, the
// payload 05 00 07 01 gives SAC 5 passed and SAC 7 failed, with count 2.
bool Nmcs2Decoder::getIpTestResults(int &count, uint8_t (&sacs)[maxIpTestResults],
                                    bool (&passed)[maxIpTestResults]) const
{
    count = 0;
    if (!isValid())
        return false;
    if (getControlField(true) != CF_TEST_RESULT)
        return true;
    const std::string payload = getPayload();
    if (payload.size() % 2 != 0)
        return false;
    // A peer may send more pairs than there are SACs; only the first maxIpTestResults fit.
    const size_t pairs = payload.size() / 2;
    for (size_t i = 0; i < pairs && count < maxIpTestResults; ++i) {
        sacs[count] = static_cast<uint8_t>(payload[2 * i]);
        passed[count] = payload[2 * i + 1] == 0;
        ++count;
    }
    return true;
}

// Serial only. Each part of a multi-message brings two bytes of text, whereas IP sends the whole
// message at once through getIpMultiMessage.
bool Nmcs2Decoder::getMultiMessagePart(uint8_t &data1, uint8_t &data2) const
{
    return readIf(!m_ipMode && hasEffectiveField(CF_MULTI_MESSAGE_INCOMPLETE), [&] {
        data1 = getDataByte1();
        data2 = getDataByte2();
    });
}

// Serial only. The closing frame carries the lanterns flag and the 12-bit CRC in place of text.
bool Nmcs2Decoder::getMultiMessageEnd(bool &lanterns, uint16_t &crc) const
{
    return readIf(!m_ipMode && hasEffectiveField(CF_MULTI_MESSAGE_COMPLETE),
                  [&] { decodeFlagAndCrc(getDataByte1(), getDataByte2(), lanterns, crc); });
}

bool Nmcs2Decoder::getIpMultiMessage(std::string &bytes, bool &lanterns, uint16_t &crc) const
{
    bytes.clear();
    if (!m_ipMode || !hasEffectiveField(CF_MULTI_MESSAGE_COMPLETE))
        return false;
    // A valid IP message has at least two bytes after its control byte: the lanterns/CRC trailer.
    const std::string payload = getPayload();
    // For the payload A, ETX, 0x85, 0x12 the text is the first two bytes, lanterns is true and the
    // CRC is 0x512.
    const size_t trailer = payload.size() - 2;
    bytes.assign(payload, 0, trailer);
    decodeFlagAndCrc(static_cast<uint8_t>(payload[trailer]), static_cast<uint8_t>(payload[trailer + 1]),
                     lanterns, crc);
    return true;
}

bool Nmcs2Decoder::isChecksumValid() const
{
    if (m_ipMode)
        return true;
    // For example, bytes 0x12, 0x07, 0x00 and 0x25 need 0x30 as byte 4.
    return (m_packet->at(0) ^ m_packet->at(1) ^ m_packet->at(2) ^ m_packet->at(3)) == m_packet->at(4);
}

bool Nmcs2Decoder::isDataValid(const std::string &signType) const
{
    enum class Kind { None, Emi, Emi94xx };
    Kind kind = Kind::None;
    bool hasRedLanterns = false;
    // An intelligent indicator is tried before a matrix indicator, so a type found as both is
    // checked by its aspect code. A type found as neither gets only the general rules.
    if (ConfigurationManager::getInstance()->findIntelligentIndicator(signType)) {
        kind = Kind::Emi94xx;
    } else if (auto indicator = ConfigurationManager::getInstance()->findMatrixIndicator(signType)) {
        kind = Kind::Emi;
        hasRedLanterns = indicator->hasRedLanterns();
    }

    const uint8_t data1 = getDataByte1();
    const uint8_t data2 = getDataByte2();
    // With the check, an invalid message reads as CF_ILLEGAL, which falls to default and fails.
    switch (getControlField(true)) {
    case CF_SET:
        if (data1 != 0)
            return false;
        // A matrix indicator rejects red and amber together, and also red on a sign without red
        // lanterns. For example, data byte 2 of 0x85 (red, code 5) fails when hasRedLanterns is
        // false.
        if (kind == Kind::Emi) {
            bool red = false, amber = false;
            int bright = 0;
            uint8_t code = 0;
            return getSetCommand(red, amber, bright, code) && (hasRedLanterns || !red);
        }
        if (kind == Kind::Emi94xx) {
            uint8_t sac = 0;
            return getSetAspectCode(sac);
        }
        return true;
    // These fields carry data whose range is not checked here.
    case CF_ACKNOWLEDGEMENT:
    case CF_STATUS_REPLY:
    case CF_TEST:
    case CF_MULTI_MESSAGE_INCOMPLETE:
    case CF_MULTI_MESSAGE_COMPLETE:
    case CF_DEVICE_MODIFICATION_REPLY:
        return true;
    case CF_STATUS_REQUEST:
    case CF_DEVICE_MODIFICATION_REQUEST:
        return data1 == 0 && data2 == 0;
    case CF_REQUEST_TEST_RESULT:
        if (data1 == 0 && data2 == 0)
            return true;
        // An intelligent indicator over IP may be asked for all its results at once.
        return kind == Kind::Emi94xx && m_ipMode && data1 == allTestResults && data2 == allTestResults;
    case CF_TEST_RESULT:
        // An intelligent indicator over IP sends pairs of SAC and result, so the payload must have
        // even length, as getIpTestResults also requires.
        if (kind == Kind::Emi94xx && m_ipMode)
            return getPayload().size() % 2 == 0;
        return true;
    case CF_FLASHER_SYNCHRONISATION:
        return (data1 == 0 || data1 == 1) && data2 == 0;
    case CF_LUMINANCE:
        // For example, 0xFF with level 7 passes, while 2 with level 7 fails on the dim/bright
        // byte.
        return (data1 == 0 || data1 == 1 || data1 == noDimBrightState) &&
               (data2 <= maximumLuminanceLevel || data2 == noLuminanceLevel);
    default:
        return false;
    }
}

std::string Nmcs2Decoder::getControlFieldName() const
{
    return controlFieldName(getControlField(true));
}
