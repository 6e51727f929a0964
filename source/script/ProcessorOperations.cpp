// The Processor operations of the message, sign command, broadcast, link settings, IP connection
// and operator dialog statements. Each checks its operands, then sends (or leaves the state from
// which the run loop sends) with the lock held, so that a driver callback finds the waiting state.
// Waits for the driver's thread and for the main window are made with the lock released.
#include "comms/link/IpClientDriver.h"
#include "comms/link/IpConnection.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/IpSlaveLookup.h"
#include "comms/link/SettingsEvent.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticMS3.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4.h"
#include "devices/StaticMS4Normal.h"
#include "devices/StaticVMSMM.h"
#include "script/IpStationText.h"
#include "script/Processor.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"
#include "script/ScriptManager.h"

#include <algorithm>

namespace {

// Codes compared with the first byte of a message. Set and Multi-Message (Complete) choose the IP
// waiting state in sentState. The flasher and luminance codes turn a UDP message into a multicast
// broadcast in sendMessageIp.
constexpr uint8_t setCode = 0x20;
constexpr uint8_t flasherCode = 0x27;
constexpr uint8_t luminanceCode = 0x2A;
constexpr uint8_t multiMessageCompleteCode = 0x2C;
// These values are written to Configuration::setIPBroadcastMethod: UDP multicast when an address
// is given, TCP otherwise.
constexpr int udpBroadcastMethod = 1;
constexpr int tcpBroadcastMethod = 0;
// On is 0 and Off is 1. writeFlasher and writeLuminance choose Off for any interval of zero or
// below.
constexpr int broadcastOn = 0;
constexpr int broadcastOff = 1;
// 86400 seconds is 24 hours. Only intervals above it are refused, which matches the
// CannotWaitMoreThan24Hours error.
constexpr int32_t maximumIntervalSeconds = 86400;
constexpr int32_t maximumDialogSeconds = 86400;
constexpr int32_t maximumLuminance = 255;
constexpr int32_t maximumPercent = 100;
// The inclusive data-bits range checked by setDataBits: 5 to 8 pass, while 4 and 9 raise
// InvalidDataBits.
constexpr uint8_t lowestDataBits = 5;
constexpr uint8_t highestDataBits = 8;
// The inclusive terminal-address range for changeAddress, so 0 and 255 are refused.
constexpr int32_t lowestAddress = 1;
constexpr int32_t highestAddress = 254;
// padMessageText uses these to bring an odd-length message text to an even length.
constexpr char messagePad = ' ';
constexpr char pageSeparator = 0x03;
// The answer of a dialog that the main window refused or that a stop gave up: the operator's
// cancel, never an answer left over from an earlier dialog.
constexpr int32_t refusedAnswer = -2;
// getAnswer returns this after question has cleared m_answerGiven and before setUserResponse has
// stored an answer. It is distinct from refusedAnswer.
constexpr int32_t noAnswerYet = -3;
// setBaudRate accepts only an exact member of this list: 9600 passes, while 9601 raises
// InvalidBaudRate.
constexpr int32_t acceptedBaudRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                         19200, 38400, 56000, 57600, 115200, 128000, 256000};

// The IP exchanges whose reply is awaited in the IP states (a Set or a Multi-Message (Complete),
// which a device may answer with a status reply instead).
bool awaitsInIpStates(uint8_t code)
{
    return code == setCode || code == multiMessageCompleteCode;
}

// Example: awaitReply false gives AwaitSentNoReply whatever the byte. With awaitReply true, a
// first byte equal to setCode gives AwaitIpSent, and any other byte gives AwaitSentThenReply.
ProcessorState sentState(bool awaitReply, uint8_t firstByte)
{
    if (!awaitReply)
        return ProcessorState::AwaitSentNoReply;
    return awaitsInIpStates(firstByte) ? ProcessorState::AwaitIpSent : ProcessorState::AwaitSentThenReply;
}

std::shared_ptr<Transponder> siteTransponder()
{
    // The site is taken as LCC 0 and its transponder 0. Without that LCC the result is null, and
    // callers turn null into an AddressNotConfigured error.
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

// The catalogue mnemonic a device answers to for an aspect: an EMI's own, or the EMI part's of a
// Normal MS3 or MS4.
std::string indicatorMnemonic(const StaticSign *sign)
{
    // Only the Normal variants of MS3 and MS4 carry an indicator part here. Any other type gets an
    // empty mnemonic, and so does a null sign, because dynamic_cast of a null pointer yields null.
    if (dynamic_cast<const StaticEMI *>(sign))
        return sign->getMnemonic();
    if (auto *ms3 = dynamic_cast<const StaticMS3Normal *>(sign))
        return ms3->getEmiMnemonic();
    if (auto *ms4 = dynamic_cast<const StaticMS4Normal *>(sign))
        return ms4->getEmiMnemonic();
    return {};
}

// The catalogue mnemonic a device answers to for a message: an EMS's or multi-message VMS's own,
// or the message-sign part's of an MS3 or MS4.
std::string messageMnemonic(const StaticSign *sign)
{
    // Unlike indicatorMnemonic, any MS3 or MS4 qualifies here, not only the Normal variants. Other
    // types, or a null sign, give an empty mnemonic.
    if (dynamic_cast<const StaticEMS *>(sign) || dynamic_cast<const StaticVMSMM *>(sign))
        return sign->getMnemonic();
    if (auto *ms3 = dynamic_cast<const StaticMS3 *>(sign))
        return ms3->getEmsMnemonic();
    if (auto *ms4 = dynamic_cast<const StaticMS4 *>(sign))
        return ms4->getEmsMnemonic();
    return {};
}

// Marked noreturn so that a caller's next line runs only when the check passed.
[[noreturn]] void raiseAddress(const char *format, uint8_t address)
{
    throw RuntimeException(formatScriptError(format, static_cast<int>(address)));
}

[[noreturn]] void raiseText(const char *format, const std::string &text)
{
    throw RuntimeException(formatScriptError(format, text.c_str()));
}

void checkInterval(int32_t interval)
{
    // Only the upper bound is checked. Zero or a negative value passes and means broadcast off in
    // writeFlasher and writeLuminance.
    if (interval > maximumIntervalSeconds)
        throw RuntimeException(ScriptError::CannotWaitMoreThan24Hours);
}

void checkLevel(int32_t level)
{
    // The level must lie in 0 to 255 inclusive. Example: 256 and -1 both raise
    // LuminanceLevelOutOf0255.
    if (level < 0 || level > maximumLuminance)
        throw RuntimeException(ScriptError::LuminanceLevelOutOf0255);
}

void writeFlasher(Configuration &c, int32_t interval, bool bright)
{
    // Example: interval 0 writes broadcastOff and interval 30 writes broadcastOn. The interval
    // itself is stored either way.
    c.setFlasherSyncBroadcast(interval <= 0 ? broadcastOff : broadcastOn);
    c.setFlasherSyncBroadcastInterval(interval);
    c.setFlasherSyncBroadcastDimBright(bright ? 1 : 0);
}

void writeLuminance(Configuration &c, int32_t interval, int32_t level, bool bright)
{
    c.setLuminanceBroadcast(interval <= 0 ? broadcastOff : broadcastOn);
    c.setLuminanceBroadcastInterval(interval);
    c.setLuminanceBroadcastLevel(level);
    c.setLuminanceBroadcastDimBright(bright ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Raw messages

void Processor::sendDatagram(const std::string &addressText, const DataPacket &packet)
{
    // No retries and no reply: a datagram completes the statement as it leaves.
    sendIpDatagram(packet, addressText);
    // After the datagram is sent, the IP processor, when one is attached, is also given the
    // request.
    if (m_ipProcessor)
        m_ipProcessor->processRequest(addressText, packet);
    // Uses the no-lock form because every caller already holds m_lock.
    setStateNoLock(ProcessorState::LineDone);
}

bool Processor::prepareIpExchange(const std::string &addressText, bool awaitReply, uint8_t firstByte)
{
    // The station is bound before the script-manager check. A false return therefore leaves the
    // station bound, with nothing sent and no state change.
    bindIpStation(addressText, true);
    if (!m_scriptManager)
        return false;
    // Retries apply only when a reply is awaited. Example: awaitReply false sets 0 retries
    // whatever the script's IP retry count is.
    m_scriptManager->setRetries(awaitReply ? m_saved.ipRetries : 0);
    // The waiting state first: the station's packet-sent callback must find it.
    setStateNoLock(sentState(awaitReply, firstByte));
    return true;
}

void Processor::sendMessageIp(const std::string &addressText, uint8_t code, uint8_t data1, uint8_t data2,
                              bool awaitReply, bool udp)
{
    // The lock is held through the send, so that a driver callback sees the state set by
    // prepareIpExchange or sendDatagram.
    Lock lock(m_lock);
    requireIpStation(addressText);
    // The UDP path sets no waiting state. Flasher and luminance codes become a multicast
    // broadcast, and any other code becomes a plain datagram.
    if (udp) {
        const uint8_t bytes[] = {code, data1, data2};
        const DataPacket packet(bytes, static_cast<int>(sizeof bytes));
        if (code == flasherCode || code == luminanceCode) {
            // The multicast address and UDP method are written into the shared Configuration and
            // stay there after the statement.
            Configuration::getInstance()->setMulticastAddress(addressText);
            Configuration::getInstance()->setIPBroadcastMethod(udpBroadcastMethod);
            sendIpBroadcast(packet, addressText, false);
            if (m_ipProcessor)
                m_ipProcessor->processBroadcast(addressText, packet);
            setStateNoLock(ProcessorState::LineDone);
        } else {
            sendDatagram(addressText, packet);
        }
        return;
    }
    // On the TCP path, a false result from prepareIpExchange (no script manager) means nothing is
    // sent.
    if (prepareIpExchange(addressText, awaitReply, code))
        m_scriptManager->sendIpMessage(addressText, code, data1, data2, awaitReply);
}

void Processor::sendPacketIp(const std::string &addressText, uint8_t code, const std::vector<uint8_t> &bytes,
                             bool awaitReply)
{
    // The byte count is passed as an int next to the data pointer.
    Lock lock(m_lock);
    // Every code goes out with its bytes: a Test Result of three or more bytes used to send
    // nothing and report success.
    if (prepareIpExchange(addressText, awaitReply, code))
        m_scriptManager->sendCodeAndBytesIp(addressText, code, bytes.data(), static_cast<int>(bytes.size()),
                                            awaitReply);
}

void Processor::sendByteSequence(const std::vector<uint8_t> &bytes, bool awaitReply)
{
    Lock lock(m_lock);
    // The bytes are sent only when prepareSerialExchange returns true.
    if (prepareSerialExchange(awaitReply))
        m_scriptManager->sendBytes(bytes.data(), static_cast<int>(bytes.size()), awaitReply);
}

void Processor::sendByteSequenceIp(const std::string &addressText, const std::vector<uint8_t> &bytes,
                                   bool awaitReply, bool udp)
{
    Lock lock(m_lock);
    requireIpStation(addressText);
    if (udp) {
        sendDatagram(addressText, DataPacket(bytes.data(), static_cast<int>(bytes.size())));
        return;
    }
    // An empty sequence uses 0 as its first byte, which matches neither IP code. An awaited reply
    // then waits in AwaitSentThenReply.
    if (prepareIpExchange(addressText, awaitReply, bytes.empty() ? 0 : bytes.front()))
        m_scriptManager->sendBytesIp(addressText, bytes.data(), static_cast<int>(bytes.size()), awaitReply);
}

int Processor::getRxByte(int index)
{
    Lock lock(m_lock);
    // Returns -1 when no script manager is attached. Otherwise the index is passed through to the
    // script manager as it stands.
    return m_scriptManager ? m_scriptManager->getRxByte(index) : -1;
}

int Processor::getTxByte(int index)
{
    Lock lock(m_lock);
    return m_scriptManager ? m_scriptManager->getTxByte(index) : -1;
}

// ---------------------------------------------------------------------------------------------
// Sign commands

void Processor::resolveAspect(const std::string &mnemonic, const std::string &aspectText,
                              bool lanternsFromAspect)
{
    // Finds the indicator, aspect and drive code in the catalogue, then stores the drive code and
    // lanterns for the send states to use. Callers hold m_lock.
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    const auto indicator = catalogue.findMatrixIndicator(mnemonic);
    if (!indicator)
        return; // the caller raises its own "not a matrix indicator"
    const auto aspect = catalogue.findAspect(aspectText);
    // The drive code is looked up by the indicator's id and the aspect's id. A pair missing from
    // the catalogue raises SignDoesNotSupportAspect.
    const auto drive = catalogue.findAspectDriveCode(indicator->getId(), aspect->getId());
    if (!drive)
        throw RuntimeException(
            formatScriptError(ScriptError::SignDoesNotSupportAspect, mnemonic.c_str(), aspectText.c_str()));
    // The catalogue's drive code is narrowed to a single byte.
    m_driveCode = static_cast<uint8_t>(drive->getDriveCode());
    // An explicit OFF sets no lanterns; RED and AMB keep the one they name.
    if (lanternsFromAspect && aspectText != "OFF") {
        // Both flags are overwritten with the drive table's lanterns. This replaces any value that
        // aspectOf set, except for OFF, where RED or AMB keep theirs.
        m_amber = drive->getAmberLanterns();
        m_red = drive->getRedLanterns();
    }
    // The check uses m_amber and m_red from either source. When red is requested and unsupported
    // the message names RED; otherwise it names AMBER.
    if ((m_amber && !indicator->hasAmberLanterns()) || (m_red && !indicator->hasRedLanterns()))
        throw RuntimeException(formatScriptError(ScriptError::SignDoesNotSupportLanterns, mnemonic.c_str(),
                                                 m_red && !indicator->hasRedLanterns() ? "RED" : "AMBER"));
}

namespace {

// The aspect text with RED and AMB turned into OFF with that lantern; throws 107 for an unknown one.
std::string aspectOf(const std::string &expanded, bool &red, bool &amber)
{
    // Example: "AMB" gives amber true, red false and the text "OFF". "RED" gives red true and
    // "OFF". Any other text passes through with both flags false.
    amber = expanded == "AMB";
    red = expanded == "RED";
    const std::string text = red || amber ? "OFF" : expanded;
    // The catalogue lookup uses the substituted text, so RED and AMB are checked as OFF.
    if (!ConfigurationManager::getInstance()->findAspect(text))
        raiseText(ScriptError::AspectUnknown, text);
    return text;
}

// The indicator type at a serial address; throws 110 without the site, 137 without an indicator.
std::string serialIndicatorMnemonic(uint8_t address)
{
    const auto transponder = siteTransponder();
    if (!transponder)
        raiseAddress(ScriptError::AddressNotConfigured, address);
    // A missing sign or a non-indicator type yields an empty mnemonic, which is then looked up
    // like any other.
    std::string mnemonic = indicatorMnemonic(transponder->getStaticSign(address));
    if (!ConfigurationManager::getInstance()->findMatrixIndicator(mnemonic))
        raiseAddress(ScriptError::AddressNotMatrixIndicator, address);
    return mnemonic;
}

} // namespace

void Processor::setAspect(uint8_t address, const std::string &aspectLiteral, bool bright)
{
    Lock lock(m_lock);
    // m_address is set before any check, so it holds the address even when this statement throws.
    m_address = address;
    // The aspect is checked before the address. An unknown aspect at an unconfigured address
    // therefore reports the aspect.
    const std::string text = aspectOf(expandText(aspectLiteral), m_red, m_amber);
    const std::string mnemonic = serialIndicatorMnemonic(address);
    // Stored as 1 or 0 for the send state to use.
    m_bright = bright ? 1 : 0;
    resolveAspect(mnemonic, text, true);
    // No byte leaves here. The run loop sends from SetAspectSend.
    setStateNoLock(ProcessorState::SetAspectSend);
}

void Processor::testAspect(uint8_t address, const std::string &aspectLiteral)
{
    Lock lock(m_lock);
    m_address = address;
    const std::string text = aspectOf(expandText(aspectLiteral), m_red, m_amber);
    const std::string mnemonic = serialIndicatorMnemonic(address);
    // With lanternsFromAspect false, the lanterns come only from a RED or AMB literal through
    // aspectOf, never from the drive table.
    resolveAspect(mnemonic, text, false);
    // TestSend is shared by the serial and the IP test. The IP form differs only in having set
    // m_ipAddress and bound the station.
    setStateNoLock(ProcessorState::TestSend);
}

// Expects m_lock held by the caller, as every caller here holds it. The address is recorded and
// the station bound before the site lookup, so both stay set when the lookup throws.
std::string Processor::ipDeviceMnemonic(const std::string &addressText, bool forMessage)
{
    requireIpStation(addressText);
    m_ipAddress = addressText;
    bindIpStation(addressText);
    const auto transponder = siteTransponder();
    if (!transponder)
        raiseText(ScriptError::IpAddressNotConfigured, addressText);
    const StaticSign *sign = transponder->getStaticSignByName(addressText);
    // The message form skips the matrix-indicator check. setMessageIp applies isMessageSignType
    // itself.
    if (forMessage)
        return messageMnemonic(sign);
    std::string mnemonic = indicatorMnemonic(sign);
    if (!ConfigurationManager::getInstance()->findMatrixIndicator(mnemonic))
        raiseText(ScriptError::IpAddressNotMatrixIndicator, addressText);
    return mnemonic;
}

void Processor::setAspectIp(const std::string &addressText, const std::string &aspectLiteral, bool bright)
{
    Lock lock(m_lock);
    const std::string text = aspectOf(expandText(aspectLiteral), m_red, m_amber);
    const std::string mnemonic = ipDeviceMnemonic(addressText, false);
    m_bright = bright ? 1 : 0;
    resolveAspect(mnemonic, text, true);
    setStateNoLock(ProcessorState::IpSetAspectSend);
}

void Processor::testAspectIp(const std::string &addressText, const std::string &aspectLiteral)
{
    Lock lock(m_lock);
    const std::string text = aspectOf(expandText(aspectLiteral), m_red, m_amber);
    const std::string mnemonic = ipDeviceMnemonic(addressText, false);
    resolveAspect(mnemonic, text, false);
    setStateNoLock(ProcessorState::TestSend);
}

// An even-length text is returned unchanged. Example: "ABC" has its last character replaced by the
// pad and the separator appended, giving four characters: "AB", the pad, and the separator.
std::string Processor::padMessageText(std::string text)
{
    // Pairs go out two characters a frame.
    if (text.size() % 2 != 0) {
        text.back() = messagePad;
        text += pageSeparator;
    }
    return text;
}

void Processor::prepareMessage(const std::string &textLiteral, bool lanterns)
{
    m_messageData = padMessageText(expandText(textLiteral));
    // Resetting the position and the part-failure flag keeps a new message from continuing an
    // earlier message's progress.
    m_messagePosition = 1;
    m_lanterns = lanterns;
    m_partFailed = false;
}

namespace {

bool isMessageSignType(const std::string &mnemonic)
{
    const ConfigurationManager &catalogue = *ConfigurationManager::getInstance();
    // "TEXT" is accepted even though neither catalogue table lists it. An empty mnemonic passes
    // only if a catalogue lookup accepts it.
    return mnemonic == "TEXT" || catalogue.findMessageSign(mnemonic) ||
           catalogue.findVariMessageSign(mnemonic);
}

} // namespace

void Processor::setMessage(uint8_t address, const std::string &textLiteral, bool lanterns)
{
    Lock lock(m_lock);
    m_address = address;
    const auto transponder = siteTransponder();
    if (!transponder)
        raiseAddress(ScriptError::AddressNotConfigured, address);
    // An address whose sign is neither kind yields an empty mnemonic and, unless that is accepted,
    // AddressNotMessageSign.
    if (!isMessageSignType(messageMnemonic(transponder->getStaticSign(address))))
        raiseAddress(ScriptError::AddressNotMessageSign, address);
    prepareMessage(textLiteral, lanterns);
    // The run loop sends the message from MessageStep, a part at a time, using m_messageData and
    // m_messagePosition.
    setStateNoLock(ProcessorState::MessageStep);
}

void Processor::setMessageIp(const std::string &addressText, const std::string &textLiteral, bool lanterns)
{
    Lock lock(m_lock);
    if (!isMessageSignType(ipDeviceMnemonic(addressText, true)))
        raiseText(ScriptError::IpAddressNotMessageSign, addressText);
    prepareMessage(textLiteral, lanterns);
    // The whole message is one IP message: it is handed to the station within the statement.
    multiMessageStep();
}

// ---------------------------------------------------------------------------------------------
// Broadcasts and link settings

void Processor::applySettingsAndWait()
{
    // A generation of 0 means no application was requested, and the wait below is skipped.
    uint64_t generation = 0;
    bool serial;
    {
        Lock lock(m_lock);
        // IP scripts never wait here. Only a serial port is reopened by the driver's thread.
        serial = !m_parser.isIpScript();
        if (m_scriptManager)
            generation = m_scriptManager->applyDriverSettings();
    }
    // Only a request of our own releases the wait: an earlier application (a window's apply) that
    // left the event set no longer ends it. The driver's callbacks need the Processor lock, so it
    // is not held while the driver's thread reopens the port.
    if (serial && m_settingsEvent && generation != 0)
        m_settingsEvent->wait(generation, SettingsWaitMs);
    // Uses the locking form, because the lock was released before the wait.
    setState(ProcessorState::LineDone);
}

void Processor::flasherBroadcast(int32_t interval, bool bright)
{
    // Both checks come before any write, so a refused interval leaves Configuration unchanged.
    checkInterval(interval);
    writeFlasher(*Configuration::getInstance(), interval, bright);
    applySettingsAndWait();
}

void Processor::luminanceBroadcast(int32_t interval, int32_t level, bool bright)
{
    checkInterval(interval);
    checkLevel(level);
    writeLuminance(*Configuration::getInstance(), interval, level, bright);
    applySettingsAndWait();
}

namespace {

// The IP forms' broadcast method: UDP multicast to the address given (checked), else TCP.
void writeBroadcastMethod(const std::string &addressText)
{
    // Example: an empty address selects TCP and leaves the stored multicast address as it was. Any
    // other address is stored and selects UDP.
    Configuration &c = *Configuration::getInstance();
    if (addressText.empty()) {
        c.setIPBroadcastMethod(tcpBroadcastMethod);
        return;
    }
    c.setMulticastAddress(addressText);
    c.setIPBroadcastMethod(udpBroadcastMethod);
}

} // namespace

void Processor::restartBroadcaster()
{
    Lock lock(m_lock);
    // Switches the script manager to the IP client driver, applies the new settings, then starts
    // the driver at the configured comms priority. Without either object, only the line is
    // finished.
    if (m_ipClientDriver && m_scriptManager) {
        m_scriptManager->setDriver(m_ipClientDriver);
        m_scriptManager->applyDriverSettings();
        m_ipClientDriver->start(Configuration::getInstance()->getCommsThreadPriority());
    }
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::flasherBroadcastIp(int32_t interval, bool bright, const std::string &addressText)
{
    checkInterval(interval);
    writeFlasher(*Configuration::getInstance(), interval, bright);
    // The interval and brightness stay written when the address is refused (the run's end puts
    // them back).
    if (!addressText.empty())
        requireIpStation(addressText);
    // Runs after requireIpStation, so a refused address leaves the broadcast method and multicast
    // address unchanged.
    writeBroadcastMethod(addressText);
    restartBroadcaster();
}

void Processor::luminanceBroadcastIp(int32_t interval, int32_t level, bool bright,
                                     const std::string &addressText)
{
    checkInterval(interval);
    checkLevel(level);
    writeLuminance(*Configuration::getInstance(), interval, level, bright);
    // The interval and brightness stay written when the address is refused (the run's end puts
    // them back).
    if (!addressText.empty())
        requireIpStation(addressText);
    writeBroadcastMethod(addressText);
    restartBroadcaster();
}

void Processor::setBaudRate(int32_t rate)
{
    // A linear search of the accepted list, done before any lock or write.
    if (std::find(std::begin(acceptedBaudRates), std::end(acceptedBaudRates), rate) ==
        std::end(acceptedBaudRates))
        throw RuntimeException(ScriptError::InvalidBaudRate);
    {
        Lock lock(m_lock);
        // The rate in force before the statement is the one the end of the run restores.
        m_saved.baudRate = Configuration::getInstance()->getBaudRate();
    }
    // Written outside the lock. applySettingsAndWait takes the lock itself to request the
    // application.
    Configuration::getInstance()->setBaudRate(rate);
    applySettingsAndWait();
}

void Processor::setParity(int32_t parity)
{
    // The value is narrowed to a byte with no range check in this method.
    Configuration::getInstance()->setParity(static_cast<uint8_t>(parity));
    applySettingsAndWait();
}

void Processor::setStopBits(int32_t stopBits)
{
    Configuration::getInstance()->setStopBits(static_cast<uint8_t>(stopBits));
    applySettingsAndWait();
}

void Processor::setDataBits(int32_t value)
{
    // Example: 7 passes and is applied, while 9 raises InvalidDataBits before Configuration
    // changes.
    const auto dataBits = static_cast<uint8_t>(value);
    if (dataBits < lowestDataBits || dataBits > highestDataBits)
        throw RuntimeException(ScriptError::InvalidDataBits);
    Configuration::getInstance()->setDataBits(dataBits);
    applySettingsAndWait();
}

void Processor::setInterCharTimeout(int32_t ms)
{
    Configuration::getInstance()->setInterCharacterTimeout(ms);
    applySettingsAndWait();
}

void Processor::setInterPacketTimeout(int32_t ms)
{
    Configuration::getInstance()->setInterPacketDelay(ms);
    applySettingsAndWait();
}

void Processor::setReplyTimeout(int32_t ms)
{
    // IP and serial scripts keep separate reply timeouts, and only the one for the running script
    // kind is written.
    if (isIpScript())
        Configuration::getInstance()->setIPReplyTimeout(ms);
    else
        Configuration::getInstance()->setSerialReplyTimeout(ms);
    applySettingsAndWait();
}

void Processor::setRetries(int32_t count)
{
    // The count takes effect now and is also kept as the script kind's saved value.
    // prepareIpExchange reuses m_saved.ipRetries for each later awaited IP exchange.
    Lock lock(m_lock);
    if (m_scriptManager)
        m_scriptManager->setRetries(count);
    (m_parser.isIpScript() ? m_saved.ipRetries : m_saved.serialRetries) = count;
    setStateNoLock(ProcessorState::LineDone);
}

// ---------------------------------------------------------------------------------------------
// IP connections, status replies and the terminal's address

int32_t Processor::isConnected(const std::string &addressText)
{
    Lock lock(m_lock);
    requireIpStation(addressText);
    // With no lookup or an unknown address the result is 0, and m_ipStation and m_ipAddress keep
    // their earlier values.
    IpSecondaryStation *station = m_ipSlaves ? m_ipSlaves->find(addressText) : nullptr;
    if (!station)
        return 0;
    // The station and address are remembered only for a known station. The connection state is
    // then read from its main connection.
    m_ipStation = station;
    m_ipAddress = addressText;
    return station->isMainConnected() ? 1 : 0;
}

void Processor::clearUsr(const std::string &addressText, bool all)
{
    // With all set, the address text is ignored. Otherwise an unknown address is skipped without
    // error.
    if (m_ipSlaves) {
        if (all) {
            m_ipSlaves->clearStatusRepliesAll();
        } else if (IpSecondaryStation *station = m_ipSlaves->find(expandText(addressText))) {
            station->clearStatusReplies();
        }
    }
    setState(ProcessorState::LineDone);
}

void Processor::changeAddress(int32_t address)
{
    // Example: 1 and 254 pass, while 0 or 255 raise AddressOutOfRange before the Signaller is
    // called.
    if (address < lowestAddress || address > highestAddress)
        throw RuntimeException(ScriptError::AddressOutOfRange);
    // Sent with no lock held: the main window may read the Processor while it handles it.
    Signaller::getInstance()->requestChangeAddress(static_cast<uint8_t>(address));
    setState(ProcessorState::LineDone);
}

// ---------------------------------------------------------------------------------------------
// Operator dialogs

void Processor::checkDialogTimeout(int32_t seconds)
{
    // Only the upper bound is checked. Zero or negative timeouts pass through to the dialog
    // registers.
    if (seconds > maximumDialogSeconds)
        throw RuntimeException(ScriptError::CannotWaitMoreThan24Hours);
}

int32_t Processor::answerAfterRequest()
{
    Lock lock(m_lock);
    // confirm, input and inputField clear m_responseStored before their request. Without a
    // setUserResponse since then, the answer is refusedAnswer (-2).
    return m_responseStored ? m_answer : refusedAnswer;
}

void Processor::prompt(const std::string &textLiteral, int32_t timeout)
{
    // The text is expanded before the lock is taken.
    const std::string text = expandText(textLiteral);
    {
        Lock lock(m_lock);
        // The prompt text is stored before the timeout check, so it stays in the registers even
        // when the timeout is refused.
        m_dialog.promptText = text;
    }
    checkDialogTimeout(timeout);
    writeLocked(m_dialog.timeout, timeout);
    // prompt requests the dialog and finishes the line; no answer is read.
    Signaller::getInstance()->requestPrompt();
    setState(ProcessorState::LineDone);
}

void Processor::notice(const std::string &textLiteral, int32_t timeout)
{
    Lock lock(m_lock);
    m_dialog.promptText = expandText(textLiteral);
    checkDialogTimeout(timeout);
    m_dialog.timeout = timeout;
    Signaller::getInstance()->requestNotice();
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::question(const std::string &textLiteral, int32_t defaultAnswer, int32_t timeout)
{
    Lock lock(m_lock);
    m_dialog.promptText = expandText(textLiteral);
    m_dialog.defaultValue = defaultAnswer;
    // question clears m_answerGiven, so getAnswer returns noAnswerYet (-3) until setUserResponse
    // runs.
    m_answerGiven = false;
    checkDialogTimeout(timeout);
    m_dialog.timeout = timeout;
    Signaller::getInstance()->requestQuestion();
    // question does not read an answer. The script reads it later through getAnswer.
    setStateNoLock(ProcessorState::LineDone);
}

int32_t Processor::getAnswer()
{
    Lock lock(m_lock);
    return m_answerGiven ? m_answer : noAnswerYet;
}

int32_t Processor::confirm(const std::string &textLiteral, int32_t defaultAnswer, int32_t timeout)
{
    const std::string text = expandText(textLiteral);
    {
        Lock lock(m_lock);
        m_dialog.promptText = text;
        m_dialog.defaultValue = defaultAnswer;
    }
    checkDialogTimeout(timeout);
    {
        Lock lock(m_lock);
        m_dialog.timeout = timeout;
        // The flag is cleared before the request, so answerAfterRequest counts only an answer
        // stored during this dialog.
        m_responseStored = false;
    }
    // Called with no lock held, so that the main window can read the dialog registers and call
    // setUserResponse.
    Signaller::getInstance()->requestConfirm();
    return answerAfterRequest();
}

int32_t Processor::input(int radix, const std::string &textLiteral, int32_t minimum, int32_t maximum,
                         int32_t defaultValue, int32_t timeout)
{
    const std::string text = expandText(textLiteral);
    {
        Lock lock(m_lock);
        m_dialog.promptText = text;
        m_dialog.minimum = minimum;
        m_dialog.maximum = maximum;
        m_dialog.defaultValue = defaultValue;
        m_dialog.radix = radix;
    }
    // The checks follow the register writes, so refused values stay in the registers. Example:
    // minimum 10 and maximum 5 raise MinimumValueCannotExceedMaximum, and default 0 with range 1
    // to 9 raises DefaultValueOutOfRange.
    if (maximum < minimum)
        throw RuntimeException(ScriptError::MinimumValueCannotExceedMaximum);
    if (defaultValue < minimum || defaultValue > maximum)
        throw RuntimeException(ScriptError::DefaultValueOutOfRange);
    checkDialogTimeout(timeout);
    {
        Lock lock(m_lock);
        m_dialog.timeout = timeout;
        m_responseStored = false;
    }
    Signaller::getInstance()->requestInput();
    return answerAfterRequest();
}

int32_t Processor::inputField(const std::string &fieldLiteral, const std::string &initialLiteral,
                              const std::string &promptLiteral, int32_t timeout)
{
    const std::string name = expandText(fieldLiteral);
    const std::string initial = expandText(initialLiteral);
    const std::string text = expandText(promptLiteral);
    checkDialogTimeout(timeout);
    {
        Lock lock(m_lock);
        // The field must already exist. The check comes before any register is written, so an
        // unknown field leaves the dialog registers unchanged.
        if (m_fields.count(name) == 0)
            throw RuntimeException(ScriptError::FieldNotFound);
        m_dialog.inputFieldName = name;
        m_dialog.inputFieldValue = initial;
        m_dialog.promptText = text;
        m_dialog.timeout = timeout;
        m_responseStored = false;
    }
    Signaller::getInstance()->requestInputField();
    // The field takes the edited text whatever the answer, a cancel and a time-out too.
    {
        Lock lock(m_lock);
        // Copies m_dialog.inputFieldValue, which the main window may have changed through
        // setInputFieldValue during the request.
        m_fields[name] = m_dialog.inputFieldValue;
    }
    return answerAfterRequest();
}

void Processor::progress(const std::string &captionLiteral, const std::string &statusLiteral, int32_t percent)
{
    const std::string caption = expandText(captionLiteral);
    const std::string status = expandText(statusLiteral);
    {
        Lock lock(m_lock);
        m_dialog.progressCaption = caption;
        m_dialog.progressStatus = status;
    }
    // The caption and status are stored before this check, so they stay even when the percent is
    // refused. Example: 0 and 100 pass, while 101 raises ProgressOutOf0100Range.
    if (percent < 0 || percent > maximumPercent)
        throw RuntimeException(ScriptError::ProgressOutOf0100Range);
    Signaller::getInstance()->requestProgress(percent);
    setState(ProcessorState::LineDone);
}

Processor::DialogRegisters Processor::getDialogRegisters()
{
    // Returns the whole register set as one value read under the lock, so its fields belong to a
    // single dialog.
    return readLocked(m_dialog);
}

std::string Processor::getPromptText()
{
    return readLocked(m_dialog.promptText);
}

int32_t Processor::getPromptTimeout()
{
    return readLocked(m_dialog.timeout);
}

int32_t Processor::getInputMinimum()
{
    return readLocked(m_dialog.minimum);
}

int32_t Processor::getInputMaximum()
{
    return readLocked(m_dialog.maximum);
}

int32_t Processor::getInputDefault()
{
    return readLocked(m_dialog.defaultValue);
}

int Processor::getInputRadix()
{
    return readLocked(m_dialog.radix);
}

std::string Processor::getInputFieldName()
{
    return readLocked(m_dialog.inputFieldName);
}

std::string Processor::getInputFieldValue()
{
    return readLocked(m_dialog.inputFieldValue);
}

void Processor::setInputFieldValue(const std::string &text)
{
    // The main window's edit of the field text. inputField copies it into m_fields once the
    // request returns.
    writeLocked(m_dialog.inputFieldValue, text);
}

std::string Processor::getProgressCaption()
{
    return readLocked(m_dialog.progressCaption);
}

std::string Processor::getProgressStatus()
{
    return readLocked(m_dialog.progressStatus);
}

void Processor::setUserResponse(int32_t answer)
{
    Lock lock(m_lock);
    // Both flags are set, so one answer serves getAnswer after question and answerAfterRequest
    // after confirm, input or inputField.
    m_answer = answer;
    m_answerGiven = true;
    m_responseStored = true;
}
