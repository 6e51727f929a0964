/*
 * Keeps the live state of a message sign: the multi-message assembled from acknowledged parts (or
 * received whole over IP), the status reply with its 12-bit CRC, and a result and a failure text
 * for each test stage. Acknowledged commands reach acceptCommand, or handleIpAcknowledgement over
 * IP; status replies and test results are decoded, compared and counted in EMSStatistics, and each
 * ends with a notify. HDLC set and test entries overwrite the status and test records. reset looks
 * up the sign type for its line count and Test 2 stage count and rebuilds the stage tables and
 * blank CRCs, and the text getters read everything under m_lock.
 */
#include "devices/DynamicEMS.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/base/Crc.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/MessageSign.h"
#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "devices/StaticEMS.h"
#include "statistics/EMSStatistics.h"

#include <algorithm>
#include <iterator>

namespace {

// The 12-bit CRCs of the blank message (every line 0x00 ETX) of 2, 3 and 4 lines.
constexpr uint16_t blankCrc2Lines = 0x1E3;
constexpr uint16_t blankCrc3Lines = 0xD9B;
constexpr uint16_t blankCrc4Lines = 0xDB5;

// Only the low four bits of the first HDLC status byte belong to the CRC; they become its top four
// bits.
constexpr uint16_t crcHighBits = 0x0F;

// Accepts any static sign that is a StaticEMS or derives from it.
bool isOwnStatic(const StaticSign *sign)
{
    return dynamic_cast<const StaticEMS *>(sign) != nullptr;
}

} // namespace

// In the order of their bits, 7 first, which is also the order of the failure list.
const DynamicEMS::TestFlag DynamicEMS::testFlags[testFlagCount] = {
    {&TestResultRecord::lantern, 0x80, " LAN,", EMSStatistics::LanternTestFailures},
    {&TestResultRecord::luminance, 0x40, " LUM,", EMSStatistics::LuminanceFailures},
    {&TestResultRecord::temperatureAlarm, 0x20, " TEMP,", EMSStatistics::TemperatureAlarm},
    {&TestResultRecord::watchdogReset, 0x10, " W/D RESET,", EMSStatistics::WatchdogResets},
    {&TestResultRecord::fibreOpticMatrix, 0x08, " OPTIC,", EMSStatistics::FibreOptics},
    {&TestResultRecord::power, 0x04, " POWER,", EMSStatistics::PowerFail},
    {&TestResultRecord::communication, 0x02, " COMMS,", EMSStatistics::InternalCommsFailures},
    {&TestResultRecord::heater, 0x01, " HEATER", EMSStatistics::HeaterFailures},
};

// The CRC and line count are kept; setBlankCrcs sets them.
void DynamicEMS::MultiMessage::reset()
{
    m_text.clear();
    m_data.clear();
    m_lanterns = false;
    m_complete = false;
}

// The first part after a complete message starts a new text; each part adds its two bytes as
// characters, so two parts give four characters in the order sent.
void DynamicEMS::MultiMessage::appendPart(uint8_t first, uint8_t second)
{
    if (m_complete)
        reset();
    m_text += static_cast<char>(first);
    m_text += static_cast<char>(second);
    m_complete = false;
}

// reset also looks up the type, so the stage tables and blank CRCs exist from creation.
DynamicEMS::DynamicEMS(SignHost *transponder, uint8_t address)
    : DynamicSign(transponder, address, false, false)
{
    reset();
}

DynamicEMS::DynamicEMS(SignHost *transponder, const std::string &name, bool connected)
    : DynamicSign(transponder, name, connected, false)
{
    reset();
}

DynamicEMS::~DynamicEMS() = default;

// Any line count other than 2, 3 or 4 gives CRC 0.
uint16_t DynamicEMS::blankCrc(int lines)
{
    switch (lines) {
    case 2:
        return blankCrc2Lines;
    case 3:
        return blankCrc3Lines;
    case 4:
        return blankCrc4Lines;
    default:
        return 0;
    }
}

// found stays false without a StaticEMS; lines and stages keep their defaults when the catalogue
// has no message sign for the mnemonic.
DynamicEMS::TypeInfo DynamicEMS::lookUpType() const
{
    TypeInfo type;
    const StaticSign *sign = findStaticSign(isOwnStatic);
    if (sign == nullptr)
        return type;
    type.found = true;
    type.mnemonic = sign->getMnemonic();
    if (const auto messageSign = ConfigurationManager::getInstance()->findMessageSign(type.mnemonic)) {
        type.lines = messageSign->getLines();
        // A catalogue asking for more than maxTest2Stages stages gets only maxTest2Stages table
        // entries.
        type.stages = std::min(messageSign->getTest2Stages(), maxTest2Stages);
    }
    return type;
}

void DynamicEMS::reset()
{
    // reset leaves m_test2Stage as it is; the next start of Test 2 sets it to 1.
    const TypeInfo type = lookUpType();
    Lock lock(m_lock);
    m_setPending = false;
    m_status = StatusRecord{};
    m_multiMessage.reset();
    m_testKind = test1;
    m_testResult = TestResultRecord{};
    m_deviceModification = DeviceModification{};
    m_unobtainable = false;
    buildTables(type);
    setBlankCrcs(type);
}

void DynamicEMS::addStage(const std::string &stageName)
{
    // emplace does not overwrite, so after a reset a stage keeps its last result while its failure
    // text goes back to noFailures.
    m_testResults.emplace(stageName, RESULT_NO_FAILURE);
    m_testFailures[stageName] = noFailures;
}

// With 3 stages the tables hold Test 1, stages 1, 2 and 3 of Test 2 and the end of Test 2; with 1
// or fewer stages only stage 1 and the end are added after Test 1.
void DynamicEMS::buildTables(const TypeInfo &type)
{
    if (!type.found)
        return;
    addStage(test1Name);
    addStage(std::string(test2StageName) + "1");
    m_mnemonic = type.mnemonic;
    for (int stage = 2; stage <= type.stages; ++stage)
        addStage(test2StageName + std::to_string(stage));
    addStage(endTest2Name);
}

void DynamicEMS::setBlankCrcs(const TypeInfo &type)
{
    // Status CRC, message CRC and expected CRC all start at the blank CRC, so a blank sign shows
    // no CRC mismatch.
    const uint16_t crc = blankCrc(type.lines);
    m_status.crc = crc;
    m_multiMessage.m_crc = crc;
    m_multiMessage.m_lines = type.lines;
    m_multiMessage.m_text.clear();
    m_expectedCrc = crc;
}

// Only getCrcText compares against this value.
void DynamicEMS::setExpectedCrc(uint16_t crc)
{
    Lock lock(m_lock);
    m_expectedCrc = crc;
}

bool DynamicEMS::keepsCommand(int code) const
{
    // Set is kept too although acceptCommand ignores it.
    return code == CF_SET || code == CF_TEST || code == CF_MULTI_MESSAGE_INCOMPLETE ||
           code == CF_MULTI_MESSAGE_COMPLETE;
}

void DynamicEMS::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    if (ip)
        handleIpAcknowledgement(decoder);
    else
        DynamicSign::handleAcknowledgement(decoder, ip);
}

void DynamicEMS::handleIpAcknowledgement(const Rs485Decoder &decoder)
{
    // Over IP only Test, matched by its command, and a complete multi-message, matched by its
    // payload, change state.
    if (m_lastControlCode == CF_TEST) {
        if (acknowledgesLastCommand(decoder))
            acceptTest(true);
    } else if (m_lastControlCode == CF_MULTI_MESSAGE_COMPLETE) {
        if (acknowledgesLastPayload(decoder))
            acceptComplete(true);
    }
    // Over IP every acknowledgement is notified, whether it matched or not.
    notify(true, 0, CF_ACKNOWLEDGEMENT);
}

// Multi-message parts only ever arrive here from the serial side, which is why acceptPart decodes
// the serial command.
void DynamicEMS::acceptCommand(int code, bool ip)
{
    // An acknowledged Set changes nothing on a message sign; it is only notified.
    if (code == CF_TEST)
        acceptTest(ip);
    else if (code == CF_MULTI_MESSAGE_INCOMPLETE)
        acceptPart();
    else if (code == CF_MULTI_MESSAGE_COMPLETE)
        acceptComplete(ip);
}

void DynamicEMS::acceptPart()
{
    const Rs485Decoder command = decodeLastCommand(false);
    uint8_t first = 0;
    uint8_t second = 0;
    // An unreadable part is neither added nor notified.
    if (!command.getMultiMessagePart(first, second))
        return;
    m_multiMessage.appendPart(first, second);
    notify(false, command.getAddress(), CF_MULTI_MESSAGE_INCOMPLETE);
}

void DynamicEMS::acceptComplete(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    if (ip) {
        std::string bytes;
        bool lanterns = false;
        uint16_t crc = 0;
        // When the IP message cannot be decoded nothing changes and nothing is notified.
        if (!command.getIpMultiMessage(bytes, lanterns, crc))
            return;
        // Over IP the message arrives whole and replaces the text.
        m_multiMessage.m_data = bytes;
        m_multiMessage.m_text = bytes;
        m_multiMessage.m_lanterns = lanterns;
        m_multiMessage.m_crc = crc;
    } else if (!command.getMultiMessageEnd(m_multiMessage.m_lanterns, m_multiMessage.m_crc)) {
        return;
    }
    m_multiMessage.m_complete = true;
    // isCrcFailure stays false from here until the next status reply clears this flag.
    m_setPending = true;
    notify(ip, command.getAddress(), CF_MULTI_MESSAGE_COMPLETE);
}

void DynamicEMS::acceptTest(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    uint8_t kind = 0;
    command.getTestCode(kind);
    m_testKind = kind;
    // Example: start, then two increments, gives stage 3 and the name of stage 3; any other kind
    // leaves the counter alone.
    if (kind == incrementTest2)
        ++m_test2Stage;
    else if (kind == startTest2)
        m_test2Stage = 1;
    const std::string name = stageName();
    // operator[] adds the stage if it is not in the table, so an unknown kind adds an entry under
    // the empty name.
    m_testResults[name] = RESULT_AWAITED;
    m_testFailures[name] = failuresAwaited;
    notify(ip, command.getAddress(), CF_TEST);
}

void DynamicEMS::handleStatusReply(const Rs485Decoder &decoder, bool ip)
{
    decoder.getEmsStatusReply(m_status.lanternFailure, m_status.pixelFailure, m_status.messageFailure,
                              m_status.powerFailure, m_status.crc);
    // From this reply on isCrcFailure compares the reported CRC again.
    m_setPending = false;
    const uint8_t address = decoder.getAddress();
    const CountedFailure failures[] = {
        {m_status.lanternFailure, EMSStatistics::LanternStatusFailures},
        {m_status.pixelFailure, EMSStatistics::PixelFailures},
        {m_status.crc != m_multiMessage.m_crc, EMSStatistics::ErrorinCRC},
        {m_status.messageFailure, EMSStatistics::MessageFailures},
        {m_status.powerFailure, EMSStatistics::PowerFailures},
    };
    countFailures<EMSStatistics>(ip, address, failures);
    notify(ip, address, CF_STATUS_REPLY);
}

void DynamicEMS::handleTestResult(const Rs485Decoder &decoder, bool ip)
{
    // Clearing the whole record also drops hdlcValid and hdlcPassed from an earlier HDLC test
    // entry.
    m_testResult = TestResultRecord{};
    TestResultRecord &r = m_testResult;
    decoder.getEmsTestResult(r.lantern, r.luminance, r.temperatureAlarm, r.watchdogReset, r.fibreOpticMatrix,
                             r.power, r.communication, r.heater);
    const bool anyFailure = std::any_of(std::begin(testFlags), std::end(testFlags),
                                        [&r](const TestFlag &item) { return r.*item.flag; });
    const std::string name = stageName();
    // The stage result and failure text are updated whatever the data byte, but statistics are
    // counted only when data byte 2 is not 0.
    m_testResults[name] = failureResult(anyFailure);
    m_testFailures[name] = failureText(r);
    const uint8_t address = decoder.getAddress();
    if (decoder.getDataByte2() != 0)
        for (const TestFlag &item : testFlags)
            if (r.*item.flag)
                count(EMSStatistics::getInstance(), ip, address, item.counter);
    notify(ip, address, CF_TEST_RESULT);
}

std::string DynamicEMS::stageName() const
{
    switch (m_testKind) {
    case test1:
        return test1Name;
    case startTest2:
        return std::string(test2StageName) + "1";
    case incrementTest2:
        // An increment while the counter is 1 or lower is named as the end of Test 2.
        if (m_test2Stage > 1)
            return test2StageName + std::to_string(m_test2Stage);
        return endTest2Name;
    case endTest2:
        return endTest2Name;
    default:
        return "";
    }
}

// Names follow the table order; lantern and heater failures give " LAN, HEATER", and no failure
// gives noFailures.
std::string DynamicEMS::failureText(const TestResultRecord &r)
{
    std::string text;
    for (const TestFlag &item : testFlags)
        if (r.*item.flag)
            text += item.failureName;
    return text.empty() ? noFailures : text;
}

void DynamicEMS::setSetResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_status.hdlcValid, [&] {
        m_status.lanternFailure = (first & 0x80) != 0;
        m_status.pixelFailure = (first & 0x40) != 0;
        m_status.messageFailure = (first & 0x20) != 0;
        m_status.powerFailure = (first & 0x10) != 0;
        // Example: first 0xA3 and second 0x4C set lantern and message failure, clear pixel and
        // power failure, and give CRC 0x34C.
        m_status.crc = static_cast<uint16_t>(((first & crcHighBits) << 8) | second);
    });
}

void DynamicEMS::setTestResult(uint8_t first, uint8_t second)
{
    applyHdlcEntry(m_testResult.hdlcValid, [&] {
        for (const TestFlag &item : testFlags)
            m_testResult.*item.flag = (first & item.bit) != 0;
        m_testResult.hdlcPassed = second == 0;
    });
}

bool DynamicEMS::isCrcFailure() const
{
    Lock lock(m_lock);
    // No CRC failure is reported while a completed multi-message awaits its status reply.
    return !m_setPending && m_status.crc != m_multiMessage.m_crc;
}

std::string DynamicEMS::getStatusCrcText() const
{
    return toHex4(readLocked(m_status.crc));
}

std::string DynamicEMS::getMultiMessageCrcText() const
{
    return toHex4(getMultiMessageCrc());
}

uint16_t DynamicEMS::getCalculatedCrc() const
{
    Lock lock(m_lock);
    const std::string &text = m_multiMessage.m_text;
    // The CRC is taken over the assembled text, not over the raw IP data.
    return calculateCrc12(text.data(), static_cast<int>(text.size()));
}

std::string DynamicEMS::getCalculatedCrcText() const
{
    return toHex4(getCalculatedCrc());
}

bool DynamicEMS::hasMultiMessageCrcError() const
{
    Lock lock(m_lock);
    return m_multiMessage.m_crc != getCalculatedCrc();
}

std::string DynamicEMS::getTestStageName() const
{
    Lock lock(m_lock);
    return stageName();
}

int DynamicEMS::getTestResult(const std::string &stageName) const
{
    Lock lock(m_lock);
    const auto found = m_testResults.find(stageName);
    // A stage not in the table reads as not available.
    return found != m_testResults.end() ? found->second : RESULT_NOT_AVAILABLE;
}

std::string DynamicEMS::getTestResultFailures(const std::string &stageName) const
{
    Lock lock(m_lock);
    const auto found = m_testFailures.find(stageName);
    return found != m_testFailures.end() ? found->second : noFailures;
}

std::string DynamicEMS::getTestFailuresText() const
{
    Lock lock(m_lock);
    return failureText(m_testResult);
}

int DynamicEMS::statusFlagText(const char *label, bool failed, std::string &text) const
{
    // Callers hold m_lock; the flags count as unknown until an HDLC status entry has set
    // hdlcValid.
    return knownFlagText(m_status.hdlcValid, label, failed, "Failed", "OK", text);
}

int DynamicEMS::getLanternFailureText(std::string &text) const
{
    Lock lock(m_lock);
    return statusFlagText("Lantern: ", m_status.lanternFailure, text);
}

int DynamicEMS::getPixelFailureText(std::string &text) const
{
    Lock lock(m_lock);
    return statusFlagText("Pixel: ", m_status.pixelFailure, text);
}

int DynamicEMS::getMessageFailureText(std::string &text) const
{
    Lock lock(m_lock);
    return statusFlagText("Message: ", m_status.messageFailure, text);
}

int DynamicEMS::getPowerFailureText(std::string &text) const
{
    Lock lock(m_lock);
    return statusFlagText("Power: ", m_status.powerFailure, text);
}

int DynamicEMS::getCrcText(std::string &text) const
{
    Lock lock(m_lock);
    if (!m_status.hdlcValid)
        return unknownText("CRC: ", text);
    text = "CRC: " + toHex4(m_status.crc) + "H";
    // Unlike isCrcFailure, this compares with the expected CRC set by setExpectedCrc or by reset.
    return m_status.crc != m_expectedCrc ? RESULT_FAILURE : RESULT_NO_FAILURE;
}

int DynamicEMS::testFlagText(const char *label, bool bad, const char *badText, const char *goodText,
                             std::string &text) const
{
    // Callers hold m_lock; unknown until an HDLC test entry is applied, and a later decoded test
    // result makes it unknown again.
    return knownFlagText(m_testResult.hdlcValid, label, bad, badText, goodText, text);
}

int DynamicEMS::getTestPassText(std::string &text) const
{
    Lock lock(m_lock);
    // Inverted so that a failed test shows as bad with the text No.
    return testFlagText("PASS: ", !m_testResult.hdlcPassed, "No", "Yes", text);
}

int DynamicEMS::getTestLanternText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Lantern: ", m_testResult.lantern, "Failed", "OK", text);
}

int DynamicEMS::getTestLuminanceText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Luminance: ", m_testResult.luminance, "Failed", "OK", text);
}

int DynamicEMS::getTestTemperatureAlarmText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Temperature Alarm: ", m_testResult.temperatureAlarm, "On", "Off", text);
}

int DynamicEMS::getTestWatchdogText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Watchdog: ", m_testResult.watchdogReset, "Reset", "OK", text);
}

int DynamicEMS::getTestFibreOpticMatrixText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Fibre Optic Matrix: ", m_testResult.fibreOpticMatrix, "Failed", "OK", text);
}

int DynamicEMS::getTestPowerText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Power: ", m_testResult.power, "Failed", "OK", text);
}

int DynamicEMS::getTestCommunicationText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Communication: ", m_testResult.communication, "Failed", "OK", text);
}

int DynamicEMS::getTestHeaterText(std::string &text) const
{
    Lock lock(m_lock);
    return testFlagText("Heater: ", m_testResult.heater, "Failed", "OK", text);
}
