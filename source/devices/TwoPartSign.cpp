/*
 * Implements the live two-part sign for the MS3 and MS4 kinds, chosen by Traits and instantiated
 * for both at the end. Each incoming frame first has its parts looked up in the configured
 * description through the transponder, outside the device lock, and is then handled under m_lock.
 * Status replies and test results are routed at once to the EMI handling of the leaves or to the
 * EMS handling here, by the address or name they carry. Set, Test and multi-message commands are
 * kept until acknowledged, then dispatched by acceptCommand. The multi-message CRC, the status CRC
 * and the test-stage table are shared state, rebuilt together at construction and reset.
 */
#include "devices/TwoPartSign.h"

#include "core/base/Crc.h"
#include "core/base/Utilities.h"
#include "core/catalogue/MS3Sign.h"
#include "core/catalogue/MS4Sign.h"
#include "core/threads/Lock.h"
#include "devices/DynamicMS3.h"
#include "devices/DynamicMS4.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"
#include "devices/SignHost.h"

#include <algorithm>
#include <iterator>

namespace {

// The characters with which a two-character multi-message asks an MS4 for one of its test pictures.
constexpr uint8_t firstTestPicture = 0x90;
constexpr uint8_t lastTestPicture = 0x9B;
constexpr std::size_t testPictureLength = 2;

// True only for a text of exactly two characters whose first byte lies in 0x90..0x9B; the second
// byte is not examined. A three-character text starting with 0x95 gives false.
bool asksForTestPicture(const std::string &text)
{
    if (text.size() != testPictureLength)
        return false;
    // The cast matters where char is signed: without it a byte of 0x90 would compare as a negative
    // value and never fall in the range.
    const auto first = static_cast<uint8_t>(text[0]);
    return first >= firstTestPicture && first <= lastTestPicture;
}

} // namespace

// The name used for IP replies starts as the sign's own name from getName(), so until an IP
// message arrives the EMS part's name is assumed.
template <class Traits>
TwoPartSign<Traits>::TwoPartSign(SignHost *transponder, uint8_t address)
    : DynamicSign(transponder, address, false, false), m_messageName(getName())
{
    // The configured description and sign type are looked up before m_lock is taken, because the
    // look-up takes the transponder's lock and the two locks are never held in the other order.
    const ResetLookup lookup = lookUpForReset();
    Lock lock(m_lock);
    buildTestStages(lookup);
}

// Same order of look-up and locking as the address constructor; here the given name seeds the IP
// message name.
template <class Traits>
TwoPartSign<Traits>::TwoPartSign(SignHost *transponder, const std::string &name, bool connected)
    : DynamicSign(transponder, name, connected, false), m_messageName(name)
{
    const ResetLookup lookup = lookUpForReset();
    Lock lock(m_lock);
    buildTestStages(lookup);
}

template <class Traits> TwoPartSign<Traits>::~TwoPartSign() = default;

// ---- The parts ------------------------------------------------------------------------------------

template <class Traits> const typename Traits::Static *TwoPartSign<Traits>::findConfigured() const
{
    // The predicate accepts only static signs of this kind's Static type, and the result is cast
    // again; null when none is configured.
    return dynamic_cast<const Static *>(
        findStaticSign([](const StaticSign *sign) { return dynamic_cast<const Static *>(sign) != nullptr; }));
}

template <class Traits> const typename Traits::Static *TwoPartSign<Traits>::findConfiguredAt() const
{
    // Null when there is no transponder or when the sign configured at this address is of another
    // kind.
    return m_transponder != nullptr ? dynamic_cast<const Static *>(m_transponder->getStaticSign(m_address))
                                    : nullptr;
}

template <class Traits> const typename Traits::Static *TwoPartSign<Traits>::findConfiguredByName() const
{
    return m_transponder != nullptr ? dynamic_cast<const Static *>(m_transponder->getStaticSignByName(m_name))
                                    : nullptr;
}

// 0 stands for "no address" when the sign is not configured at this address; the EMS address below
// follows the same rule.
template <class Traits> int TwoPartSign<Traits>::getEmiAddress() const
{
    const Static *configured = findConfiguredAt();
    return configured != nullptr ? configured->getEmiAddress() : 0;
}

template <class Traits> int TwoPartSign<Traits>::getEmsAddress() const
{
    const Static *configured = findConfiguredAt();
    return configured != nullptr ? configured->getEmsAddress() : 0;
}

template <class Traits> std::string TwoPartSign<Traits>::getEmiMnemonic() const
{
    const Static *configured = findConfiguredAt();
    // Falls back to the kind's own unknown mnemonic from Traits rather than an empty string.
    return configured != nullptr ? configured->getEmiMnemonic() : Traits::unknownEmiMnemonic;
}

template <class Traits> std::string TwoPartSign<Traits>::getEmiMnemonicByName() const
{
    const Static *configured = findConfiguredByName();
    return configured != nullptr ? configured->getEmiMnemonic() : Traits::unknownEmiMnemonic;
}

// Looked up by name, not address, and without m_lock, so the transponder may call it while holding
// its own lock.
template <class Traits> std::string TwoPartSign<Traits>::getEmiName() const
{
    const Static *configured = findConfiguredByName();
    return configured != nullptr ? configured->getEmiName() : unknownName;
}

// Over IP only the EMI name is filled and the addresses stay 0; on the serial line only the
// addresses are filled and the EMI name stays the unknown name. Without a configured description
// both addresses stay 0.
template <class Traits> typename TwoPartSign<Traits>::Parts TwoPartSign<Traits>::lookUpParts(bool ip) const
{
    // A message is placed by its own link's parts only, so one look-up per message does.
    Parts parts;
    if (ip) {
        parts.emiName = getEmiName();
    } else if (const Static *configured = findConfiguredAt()) {
        parts.emiAddress = configured->getEmiAddress();
        parts.emsAddress = configured->getEmsAddress();
    }
    return parts;
}

template <class Traits> bool TwoPartSign<Traits>::isEmiPart(const Rs485Decoder &decoder, bool ip) const
{
    // Over IP the part is known by the name the message bore (m_messageName), compared with the
    // EMI part's configured name.
    return ip ? m_messageName == m_parts.emiName : decoder.getAddress() == m_parts.emiAddress;
}

template <class Traits> bool TwoPartSign<Traits>::isEmsPart(const Rs485Decoder &decoder, bool ip) const
{
    // Over IP the EMS part is the sign's own name; on the serial line it is the configured EMS
    // address.
    return ip ? m_messageName == m_name : decoder.getAddress() == m_parts.emsAddress;
}

template <class Traits> Rs485Decoder TwoPartSign<Traits>::decode(const DataPacket *packet, bool ip) const
{
    // Only IP decoding needs the message name; a serial frame is decoded with an empty name.
    return Rs485Decoder(packet, ip, ip ? m_messageName : std::string());
}

// ---- Test stages and reset ------------------------------------------------------------------------

template <class Traits> typename TwoPartSign<Traits>::ResetLookup TwoPartSign<Traits>::lookUpForReset() const
{
    // With no configured description or no catalogue type, test2Stages keeps its default of 1 and
    // the blank CRC is whatever Traits::blankCrc gives for a null type.
    ResetLookup lookup;
    lookup.configured = findConfigured();
    const auto type =
        lookup.configured != nullptr ? Traits::findType(lookup.configured->getMnemonic()) : nullptr;
    if (type != nullptr)
        lookup.type.test2Stages = std::min(type->getTest2Stages(), DynamicEMS::maxTest2Stages);
    lookup.type.blankCrc = Traits::blankCrc(type.get());
    return lookup;
}

template <class Traits> void TwoPartSign<Traits>::setStage(const std::string &stageName)
{
    // Creates the entry if it is missing, otherwise puts it back to "not available" with no
    // failures.
    m_testResults[stageName] = RESULT_NOT_AVAILABLE;
    m_testFailureTexts[stageName] = DynamicEMS::noFailures;
}

// The table is built in display order: test 1, test 2 stage 1, stages 2..N, then the end of test
// 2. With test2Stages 3 that gives stages "1", "2" and "3" after the stage name.
template <class Traits> void TwoPartSign<Traits>::buildTestStages(const ResetLookup &lookup)
{
    setStage(DynamicEMS::test1Name);
    setStage(std::string(DynamicEMS::test2StageName) + "1");
    // Without a configured description the previous sign type is kept rather than cleared.
    if (lookup.configured != nullptr)
        m_signType = lookup.configured->getMnemonic();
    for (int stage = 2; stage <= lookup.type.test2Stages; ++stage)
        setStage(DynamicEMS::test2StageName + std::to_string(stage));
    // Status CRC and multi-message CRC both start as the blank message's CRC, so isCrcFailure
    // stays false until a status reply reports something else.
    m_statusCrc = lookup.type.blankCrc;
    m_multiMessage.m_crc = lookup.type.blankCrc;
    m_multiMessage.m_text.clear();
    setStage(DynamicEMS::endTest2Name);
}

template <class Traits> void TwoPartSign<Traits>::reset()
{
    // Look-up first, lock second, for the lock order described at the constructor.
    const ResetLookup lookup = lookUpForReset();
    Lock lock(m_lock);
    resetBase(lookup);
}

template <class Traits> void TwoPartSign<Traits>::resetBase(const ResetLookup &lookup)
{
    // m_lock is taken again while reset or a leaf's reset already holds it, so this relies on
    // m_lock letting the same thread lock it twice.
    Lock lock(m_lock);
    m_setPending = false;
    clearMultiMessage();
    m_status = StatusRecord{};
    m_testType = DynamicEMS::test1;
    m_testFailures = DynamicEMS::TestResultRecord{};
    m_deviceModification = DeviceModification{};
    // The stage of test 2 (m_test2Stage) and the fault verdict are left as they were.
    buildTestStages(lookup);
}

template <class Traits> void TwoPartSign<Traits>::clearMultiMessage()
{
    // The test-picture flag belongs to the multi-message, so both are cleared together.
    m_multiMessage.reset();
    m_multiMessageTestPicture = false;
}

// ---- Messages -------------------------------------------------------------------------------------

template <class Traits>
void TwoPartSign<Traits>::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    // A frame of another link type or a null packet is ignored before any look-up or locking.
    if (linkType != ltRS485 || packet == nullptr)
        return;
    const Parts parts = lookUpParts(false);
    Lock lock(m_lock);
    // Stored under the lock so every handler of this frame sees the parts as they stood when it
    // arrived.
    m_parts = parts;
    DynamicSign::processRs485Message(packet, linkType, timestamp);
}

template <class Traits>
void TwoPartSign<Traits>::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                           DateTimestamp timestamp)
{
    if (linkType != ltIP || packet == nullptr)
        return;
    // Only the EMI name is needed over IP, since parts are told apart by name there.
    const Parts parts = lookUpParts(true);
    Lock lock(m_lock);
    m_parts = parts;
    // The sign stands under two names: replies and notifications go by the one the message bears.
    m_messageName = name;
    DynamicSign::processIpMessage(name, packet, linkType, timestamp);
}

// Only these four commands are kept as the last command for matching against a later
// acknowledgement; any other command code is not kept.
template <class Traits> bool TwoPartSign<Traits>::keepsCommand(int code) const
{
    return code == CF_SET || code == CF_TEST || code == CF_MULTI_MESSAGE_INCOMPLETE ||
           code == CF_MULTI_MESSAGE_COMPLETE;
}

template <class Traits>
void TwoPartSign<Traits>::handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet,
                                        bool ip, DateTimestamp timestamp)
{
    // Status replies and test results need no acknowledgement, so they are routed at once with the
    // current message name instead of through the base handling.
    if (code == CF_STATUS_REPLY) {
        if (ip)
            processIpStatusReply(m_messageName, &packet, ltIP, timestamp);
        else
            processStatusReply(&packet, ltRS485, timestamp);
    } else if (code == CF_TEST_RESULT) {
        if (ip)
            processIpTestResult(m_messageName, &packet, ltIP, timestamp);
        else
            processTestResult(&packet, ltRS485, timestamp);
    } else {
        DynamicSign::handleMessage(code, decoder, packet, ip, timestamp);
    }
}

template <class Traits> void TwoPartSign<Traits>::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    // The serial line keeps the base's acknowledgement handling; only IP differs here.
    if (!ip) {
        DynamicSign::handleAcknowledgement(decoder, ip);
        return;
    }
    // A Set or Test is accepted only when the acknowledgement matches the kept command; a complete
    // multi-message only when it matches the kept payload. An acknowledgement of an incomplete
    // multi-message is never acted on over IP.
    if (m_lastControlCode == CF_SET || m_lastControlCode == CF_TEST) {
        if (acknowledgesLastCommand(decoder))
            acceptCommand(m_lastControlCode, true);
    } else if (m_lastControlCode == CF_MULTI_MESSAGE_COMPLETE) {
        if (acknowledgesLastPayload(decoder))
            completeMultiMessage(true);
    }
    // Over IP every acknowledgement is notified, whether it matched or not.
    notify(true, 0, CF_ACKNOWLEDGEMENT);
}

template <class Traits> void TwoPartSign<Traits>::acceptCommand(int code, bool ip)
{
    // Each kept command is handed to its link's operation with the time it was sent, not the time
    // of the acknowledgement.
    switch (code) {
    case CF_SET:
        if (ip)
            processIpSetCommand(m_messageName, &m_lastCommand, ltIP, m_lastCommandTime);
        else
            processSetCommand(&m_lastCommand, ltRS485, m_lastCommandTime);
        break;
    case CF_TEST:
        if (ip)
            processIpTestCommand(m_messageName, &m_lastCommand, ltIP, m_lastCommandTime);
        else
            processTestCommand(&m_lastCommand, ltRS485, m_lastCommandTime);
        break;
    case CF_MULTI_MESSAGE_INCOMPLETE:
        // Parts are appended on the serial line only; over IP the whole message arrives with the
        // completing command.
        if (!ip)
            appendMultiMessagePart();
        break;
    case CF_MULTI_MESSAGE_COMPLETE:
        completeMultiMessage(ip);
        break;
    default:
        break;
    }
}

template <class Traits> void TwoPartSign<Traits>::appendMultiMessagePart()
{
    const Rs485Decoder command = decodeLastCommand(false);
    uint8_t first = 0;
    uint8_t second = 0;
    // A command that does not decode as a part leaves the message untouched and is not notified.
    if (!command.getMultiMessagePart(first, second))
        return;
    // A new message after a completed one asks for no test picture until it is complete.
    if (m_multiMessage.m_complete)
        m_multiMessageTestPicture = false;
    // Appended bytes build up the text that completeMultiMessage and getCalculatedCrc later read.
    m_multiMessage.appendPart(first, second);
    notify(false, command.getAddress(), CF_MULTI_MESSAGE_INCOMPLETE);
}

template <class Traits> void TwoPartSign<Traits>::completeMultiMessage(bool ip)
{
    const Rs485Decoder command = decodeLastCommand(ip);
    bool lanterns = false;
    uint16_t crc = 0;
    if (ip) {
        std::string bytes;
        // A completing command that does not decode leaves the message incomplete and nothing is
        // notified.
        if (!command.getIpMultiMessage(bytes, lanterns, crc))
            return;
        // Over IP the message arrives whole and replaces the text.
        m_multiMessage.m_data = bytes;
        m_multiMessage.m_text = bytes;
    } else if (!command.getMultiMessageEnd(lanterns, crc)) {
        return;
    }
    // Only kinds whose traits set showsTestPictures ever flag a test picture, and then only for a
    // two-character text starting in 0x90..0x9B.
    m_multiMessageTestPicture = Traits::showsTestPictures && asksForTestPicture(m_multiMessage.m_text);
    m_multiMessage.m_lanterns = lanterns;
    m_multiMessage.m_crc = crc;
    m_multiMessage.m_complete = true;
    // Marks the set pending so isCrcFailure reports nothing until the next EMS status reply brings
    // the sign's CRC.
    m_setPending = true;
    notify(ip, command.getAddress(), CF_MULTI_MESSAGE_COMPLETE);
}

// ---- The EMS part ---------------------------------------------------------------------------------

template <class Traits>
void TwoPartSign<Traits>::processSetCommand(const DataPacket *packet, int linkType, DateTimestamp)
{
    // A Set is only taken from its own link type; whichever part it went to, it is handled as the
    // EMI part's.
    if (linkType == ltRS485)
        acceptIndicatorSet(packet, false);
}

template <class Traits>
void TwoPartSign<Traits>::processIpSetCommand(const std::string &, const DataPacket *packet, int linkType,
                                              DateTimestamp)
{
    if (linkType == ltIP)
        acceptIndicatorSet(packet, true);
}

template <class Traits>
void TwoPartSign<Traits>::processStatusReply(const DataPacket *packet, int linkType, DateTimestamp)
{
    // The status reply and test operations below follow the same pattern: each accepts only its
    // own link type and routes by part.
    if (linkType == ltRS485)
        routeToPart(packet, CF_STATUS_REPLY, false);
}

template <class Traits>
void TwoPartSign<Traits>::processIpStatusReply(const std::string &, const DataPacket *packet, int linkType,
                                               DateTimestamp)
{
    if (linkType == ltIP)
        routeToPart(packet, CF_STATUS_REPLY, true);
}

template <class Traits>
void TwoPartSign<Traits>::processTestCommand(const DataPacket *packet, int linkType, DateTimestamp)
{
    if (linkType == ltRS485)
        routeToPart(packet, CF_TEST, false);
}

template <class Traits>
void TwoPartSign<Traits>::processIpTestCommand(const std::string &, const DataPacket *packet, int linkType,
                                               DateTimestamp)
{
    if (linkType == ltIP)
        routeToPart(packet, CF_TEST, true);
}

template <class Traits>
void TwoPartSign<Traits>::processTestResult(const DataPacket *packet, int linkType, DateTimestamp)
{
    if (linkType == ltRS485)
        routeToPart(packet, CF_TEST_RESULT, false);
}

template <class Traits>
void TwoPartSign<Traits>::processIpTestResult(const std::string &, const DataPacket *packet, int linkType,
                                              DateTimestamp)
{
    if (linkType == ltIP)
        routeToPart(packet, CF_TEST_RESULT, true);
}

template <class Traits> void TwoPartSign<Traits>::acceptIndicatorSet(const DataPacket *packet, bool ip)
{
    // A Set ends any test picture the last multi-message asked for.
    clearTestPicture();
    const Rs485Decoder command = decode(packet, ip);
    processIndicatorSet(command, ip);
    notify(ip, command.getAddress(), CF_SET);
}

template <class Traits> void TwoPartSign<Traits>::routeToPart(const DataPacket *packet, int code, bool ip)
{
    const Rs485Decoder decoder = decode(packet, ip);
    // Any code other than a status reply or a Test is handled as a test result. Every message is
    // notified with its own address, even when the EMS handling ignores it for matching neither
    // part.
    const bool indicator = isEmiPart(decoder, ip);
    if (code == CF_STATUS_REPLY) {
        if (indicator)
            processIndicatorStatusReply(decoder, ip);
        else
            processEmsStatusReply(decoder, ip);
    } else if (code == CF_TEST) {
        if (indicator)
            processIndicatorTestCommand(decoder, ip);
        else
            processEmsTestCommand(decoder, ip);
    } else if (indicator) {
        processIndicatorTestResult(decoder, ip);
    } else {
        processEmsTestResult(decoder, ip);
    }
    notify(ip, decoder.getAddress(), code);
}

template <class Traits> void TwoPartSign<Traits>::processEmsStatusReply(const Rs485Decoder &decoder, bool ip)
{
    // A reply that matches neither part changes nothing here.
    if (!isEmsPart(decoder, ip))
        return;
    decoder.getEmsStatusReply(m_status.lanternFailure, m_status.pixelFailure, m_status.messageFailure,
                              m_status.powerFailure, m_statusCrc);
    // The reply brings the sign's CRC, so the set is no longer pending and isCrcFailure compares
    // again.
    m_setPending = false;
    // A CRC mismatch counts as a failure like the status flags: a reported CRC of 0x123 against a
    // multi-message CRC of 0x456 counts one ErrorinCRC.
    const CountedFailure failures[] = {
        {m_status.lanternFailure, Statistics::LanternStatusFailures},
        {m_status.pixelFailure, Statistics::PixelFailures},
        {m_statusCrc != m_multiMessage.m_crc, Statistics::ErrorinCRC},
        {m_status.messageFailure, Statistics::MessageFailures},
        {m_status.powerFailure, Statistics::PowerFailures},
    };
    countFailures<Statistics>(ip, decoder.getAddress(), failures);
}

template <class Traits> void TwoPartSign<Traits>::processEmsTestCommand(const Rs485Decoder &decoder, bool ip)
{
    if (!isEmsPart(decoder, ip))
        return;
    uint8_t type = 0;
    decoder.getTestCode(type);
    m_testType = type;
    // A start sets stage 1 and each increment adds one, so a start followed by two increments
    // names stage "3". An unknown test type yields an empty stage name.
    if (type == DynamicEMS::incrementTest2)
        ++m_test2Stage;
    else if (type == DynamicEMS::startTest2)
        m_test2Stage = 1;
    const std::string name = stageName();
    m_testResults[name] = RESULT_AWAITED;
    m_testFailureTexts[name] = DynamicEMS::failuresAwaited;
}

template <class Traits> void TwoPartSign<Traits>::processEmsTestResult(const Rs485Decoder &decoder, bool ip)
{
    if (!isEmsPart(decoder, ip))
        return;
    // Cleared first so flags from an earlier result never linger when this one sets fewer.
    m_testFailures = DynamicEMS::TestResultRecord{};
    DynamicEMS::TestResultRecord &r = m_testFailures;
    decoder.getEmsTestResult(r.lantern, r.luminance, r.temperatureAlarm, r.watchdogReset, r.fibreOpticMatrix,
                             r.power, r.communication, r.heater);
    // The stage passes only when no flag listed in DynamicEMS::testFlags is set.
    const bool anyFailure = std::any_of(std::begin(DynamicEMS::testFlags), std::end(DynamicEMS::testFlags),
                                        [&r](const DynamicEMS::TestFlag &item) { return r.*item.flag; });
    const std::string name = stageName();
    m_testResults[name] = failureResult(anyFailure);
    m_testFailureTexts[name] = DynamicEMS::failureText(r);
    // A result whose second byte is 0 reports the flags without counting them.
    if (decoder.getDataByte2() != 0)
        for (const DynamicEMS::TestFlag &item : DynamicEMS::testFlags)
            if (r.*item.flag)
                count(Statistics::getInstance(), ip, decoder.getAddress(), item.counter);
}

template <class Traits> std::string TwoPartSign<Traits>::stageName() const
{
    // The current stage follows the last test type; for incrementTest2 it is numbered by
    // m_test2Stage.
    switch (m_testType) {
    case DynamicEMS::test1:
        return DynamicEMS::test1Name;
    case DynamicEMS::endTest2:
        return DynamicEMS::endTest2Name;
    case DynamicEMS::startTest2:
        return std::string(DynamicEMS::test2StageName) + "1";
    case DynamicEMS::incrementTest2:
        return DynamicEMS::test2StageName + std::to_string(m_test2Stage);
    default:
        return "";
    }
}

// ---- HDLC entries ---------------------------------------------------------------------------------

template <class Traits> void TwoPartSign<Traits>::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    DynamicSign::processFaultReport(report);
    // The verdict is kept for setTestResult, which acts on it later.
    m_faultConnected = !report.isFault();
}

template <class Traits> void TwoPartSign<Traits>::setSetResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    // The entry's two bytes are not used; only its arrival counts.
    acceptHdlcEntry();
}

template <class Traits> void TwoPartSign<Traits>::setTestResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    // Unlike the other entries this one follows the last fault report's verdict, whatever its type.
    if (m_faultConnected)
        setLinkState(true, true);
}

// ---- Accessors ------------------------------------------------------------------------------------

template <class Traits> uint16_t TwoPartSign<Traits>::getCalculatedCrc() const
{
    Lock lock(m_lock);
    const std::string &text = m_multiMessage.m_text;
    // The CRC is computed over the assembled text alone, not over the lanterns or the stored data.
    return calculateCrc12(text.data(), static_cast<int>(text.size()));
}

template <class Traits> bool TwoPartSign<Traits>::hasMultiMessageCrcError() const
{
    Lock lock(m_lock);
    // Compares the CRC the multi-message carried with the one computed from its text; both getters
    // lock m_lock again inside this hold.
    return getMultiMessageCrc() != getCalculatedCrc();
}

template <class Traits> std::string TwoPartSign<Traits>::getMultiMessageCrcText() const
{
    return toHex4(getMultiMessageCrc());
}

template <class Traits> std::string TwoPartSign<Traits>::getCalculatedCrcText() const
{
    return toHex4(getCalculatedCrc());
}

template <class Traits> bool TwoPartSign<Traits>::isCrcFailure() const
{
    Lock lock(m_lock);
    // While a set is pending the status CRC is out of date, so no failure is reported.
    return !m_setPending && m_statusCrc != m_multiMessage.m_crc;
}

template <class Traits> std::string TwoPartSign<Traits>::getStatusCrcText() const
{
    return toHex4(readLocked(m_statusCrc));
}

template <class Traits> int TwoPartSign<Traits>::getTestResult(const std::string &stageName) const
{
    Lock lock(m_lock);
    const auto found = m_testResults.find(stageName);
    // An unknown stage name gives "not available" rather than creating an entry.
    return found != m_testResults.end() ? found->second : RESULT_NOT_AVAILABLE;
}

template <class Traits>
std::string TwoPartSign<Traits>::getTestResultFailures(const std::string &stageName) const
{
    Lock lock(m_lock);
    const auto found = m_testFailureTexts.find(stageName);
    // An unknown stage name gives the no-failures text.
    return found != m_testFailureTexts.end() ? found->second : DynamicEMS::noFailures;
}

template <class Traits> std::string TwoPartSign<Traits>::getCurrentTestStage() const
{
    Lock lock(m_lock);
    return stageName();
}

template <class Traits> std::string TwoPartSign<Traits>::getTestFailureList() const
{
    Lock lock(m_lock);
    return DynamicEMS::failureText(m_testFailures);
}

// The member definitions exist only in this file, so these two instantiations are the only kinds
// other files can link against.
template class TwoPartSign<MS3Traits>;
template class TwoPartSign<MS4Traits>;
