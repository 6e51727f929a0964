/*
 * Turns each frame of a device into live state. processRs485Message and processIpMessage decode
 * the packet under m_lock, and handleMessage routes acknowledgements, status replies, test results
 * and device modification replies to their handlers. It also keeps any command the kind asks to
 * keep, and the control code is stored afterwards so that a later acknowledgement can be matched
 * to it. An acknowledgement matches the kept command when its data bytes, or over IP its payload,
 * are the bitwise complement of the command's. HDLC fault reports and result entries set the link
 * state bytes, and the text helpers build labelled status strings with their item states.
 */
#include "devices/DynamicSign.h"

#include "comms/codec/Rs485Decoder.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"
#include "devices/FaultReport.h"
#include "devices/Result.h"
#include "devices/SignHost.h"
#include "devices/StaticSign.h"

namespace {

// For example, a command data byte 0x2A is answered by 0xD5.
bool isComplementOf(uint8_t ack1, uint8_t ack2, uint8_t command1, uint8_t command2)
{
    // The casts back to uint8_t are needed because ~ promotes to int: ~0x2A would otherwise be
    // 0xFFFFFFD5 and never equal a byte.
    return static_cast<uint8_t>(~ack1) == command1 && static_cast<uint8_t>(~ack2) == command2;
}

bool isComplementOf(const std::string &ackPayload, const std::string &commandPayload)
{
    // A longer acknowledgement cannot match. A shorter one is compared only over its own length,
    // so an empty one matches.
    if (ackPayload.size() > commandPayload.size())
        return false;
    for (std::size_t i = 0; i < ackPayload.size(); ++i)
        if (static_cast<uint8_t>(~static_cast<uint8_t>(ackPayload[i])) !=
            static_cast<uint8_t>(commandPayload[i]))
            return false;
    return true;
}

} // namespace

DynamicSign::DynamicSign(SignHost *transponder, uint8_t address, bool connected, bool responding)
    : m_address(address), m_name(unknownName), m_transponder(transponder), m_connected(connected ? 1 : 0),
      m_responding(responding ? 1 : 0)
{
}

DynamicSign::DynamicSign(SignHost *transponder, const std::string &name, bool connected, bool responding)
    : m_address(0), m_name(name), m_transponder(transponder), m_connected(connected ? 1 : 0),
      m_responding(responding ? 1 : 0)
{
}

DynamicSign::~DynamicSign() = default;

uint8_t DynamicSign::getTransponderAddress() const
{
    return m_transponder != nullptr ? m_transponder->getAddress() : 0;
}

void DynamicSign::setConnected(bool connected)
{
    Lock lock(m_lock);
    m_connected = connected ? 1 : 0;
}

void DynamicSign::setResponding(bool responding)
{
    Lock lock(m_lock);
    m_responding = responding ? 1 : 0;
}

const StaticSign *DynamicSign::findStaticSign(bool (*accept)(const StaticSign *)) const
{
    if (m_transponder == nullptr)
        return nullptr;
    // The address is tried first. A sign at the address that accept rejects still lets the lookup
    // by name find another.
    const StaticSign *sign = m_transponder->getStaticSign(m_address);
    if (sign != nullptr && accept(sign))
        return sign;
    sign = m_transponder->getStaticSignByName(m_name);
    if (sign != nullptr && accept(sign))
        return sign;
    return nullptr;
}

void DynamicSign::notify(bool ip, uint8_t address, int controlCode) const
{
    if (ip)
        Signaller::getInstance()->signalIpDeviceUpdate(messageName(), controlCode);
    else
        Signaller::getInstance()->signalDeviceUpdate(address, controlCode);
}

void DynamicSign::processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp)
{
    if (linkType != ltRS485 || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, false);
    const int code = decoder.getControlField(true);
    handleMessage(code, decoder, *packet, false, timestamp);
    // The code is stored only after handling, so while an acknowledgement is handled
    // m_lastControlCode still holds the previous frame's code. The acknowledgement's own code then
    // becomes the last one.
    m_lastControlCode = code;
}

void DynamicSign::processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                   DateTimestamp timestamp)
{
    if (linkType != ltIP || packet == nullptr)
        return;
    Lock lock(m_lock);
    Rs485Decoder decoder(packet, true, name);
    const int code = decoder.getControlField(true);
    handleMessage(code, decoder, *packet, true, timestamp);
    m_lastControlCode = code;
}

void DynamicSign::handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                                DateTimestamp timestamp)
{
    // A frame that failed its checks reads as CF_ILLEGAL and so reaches no handler.
    switch (code) {
    case CF_ACKNOWLEDGEMENT:
        handleAcknowledgement(decoder, ip);
        break;
    case CF_STATUS_REPLY:
        handleStatusReply(decoder, ip);
        break;
    case CF_TEST_RESULT:
        handleTestResult(decoder, ip);
        break;
    case CF_DEVICE_MODIFICATION_REPLY:
        handleDeviceModificationReply(decoder, ip);
        break;
    default:
        // Over IP a multi-message travels whole in one 0x2C, kept by its payload; a 0x2B there is not
        // a command.
        if (!keepsCommand(code) || (ip && code == CF_MULTI_MESSAGE_INCOMPLETE))
            break;
        // Only an IP complete multi-message is kept by its payload; every other kept command,
        // serial or IP, is kept by its two data bytes.
        if (ip && code == CF_MULTI_MESSAGE_COMPLETE)
            keepIpCommand(decoder, packet, timestamp);
        else
            keepCommand(decoder, packet, timestamp);
        break;
    }
}

bool DynamicSign::keepsCommand(int) const
{
    return false;
}

void DynamicSign::handleAcknowledgement(const Rs485Decoder &decoder, bool ip)
{
    // An acknowledgement that does not answer the kept data bytes changes nothing and sends no
    // notification.
    if (!acknowledgesLastCommand(decoder))
        return;
    // This is the code of the frame before the acknowledgement, i.e. the command being answered,
    // because processRs485Message updates the code only after this returns.
    acceptCommand(m_lastControlCode, ip);
    notify(ip, decoder.getAddress(), CF_ACKNOWLEDGEMENT);
}

void DynamicSign::acceptCommand(int, bool) {}

void DynamicSign::handleStatusReply(const Rs485Decoder &, bool) {}

void DynamicSign::handleTestResult(const Rs485Decoder &, bool) {}

void DynamicSign::keepCommand(const Rs485Decoder &decoder, const DataPacket &packet, DateTimestamp timestamp)
{
    m_lastCommand = packet;
    m_lastCommandTime = timestamp;
    m_lastData1 = decoder.getDataByte1();
    m_lastData2 = decoder.getDataByte2();
}

void DynamicSign::keepIpCommand(const Rs485Decoder &decoder, const DataPacket &packet,
                                DateTimestamp timestamp)
{
    m_lastCommand = packet;
    m_lastCommandTime = timestamp;
    // The data bytes stay as they were, so acknowledgesLastCommand still compares against the last
    // command kept by keepCommand.
    m_lastPayload = decoder.getPayload();
}

Rs485Decoder DynamicSign::decodeLastCommand(bool ip) const
{
    // Only an IP decode gets the device name; a serial one gets an empty name.
    return Rs485Decoder(&m_lastCommand, ip, ip ? m_name : std::string());
}

bool DynamicSign::acknowledgesLastCommand(const Rs485Decoder &decoder) const
{
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    // When getAcknowledgement returns false the comparison is skipped and the result is false,
    // even though data1 and data2 start at 0.
    return decoder.getAcknowledgement(data1, data2) && isComplementOf(data1, data2, m_lastData1, m_lastData2);
}

bool DynamicSign::acknowledgesLastPayload(const Rs485Decoder &decoder) const
{
    // A frame that is no IP acknowledgement leaves the payload empty, which matches.
    DataPacket payload;
    decoder.getIpAcknowledgement(payload);
    // Copies the payload's bytes into a string so they can be compared with m_lastPayload position
    // by position.
    const std::string bytes(reinterpret_cast<const char *>(payload.getData()), payload.getLength());
    return isComplementOf(bytes, m_lastPayload);
}

void DynamicSign::handleDeviceModificationReply(const Rs485Decoder &decoder, bool ip)
{
    // Reset first, so a field the decoder leaves untouched reads 0 rather than an older reply's
    // value.
    m_deviceModification = DeviceModification{};
    decoder.getDeviceModificationReply(m_deviceModification.storesType,
                                       m_deviceModification.softwareModification);
    m_deviceModification.valid = true;
    notify(ip, decoder.getAddress(), CF_DEVICE_MODIFICATION_REPLY);
}

void DynamicSign::processFaultReport(const FaultReport &report)
{
    Lock lock(m_lock);
    const bool fault = report.isFault();
    // Only type 1 changes m_unobtainable. A cleared type 1 report lets HDLC result entries be
    // taken again.
    if (report.getFaultType() == FaultReport::UNOBTAINABLE)
        m_unobtainable = fault;
    setLinkState(!fault, !fault);
}

bool DynamicSign::acceptHdlcEntry()
{
    // While the device is unobtainable, the link state stays as the fault report set it.
    if (m_unobtainable)
        return false;
    setLinkState(true, true);
    return true;
}

void DynamicSign::setDeviceModification(uint8_t first, uint8_t second)
{
    // The HDLC order is software modification first, stores type second. The lambda runs under
    // m_lock inside applyHdlcEntry.
    applyHdlcEntry(m_deviceModification.valid, [&] {
        m_deviceModification.softwareModification = first;
        m_deviceModification.storesType = second;
    });
}

int DynamicSign::getDeviceModificationText(std::string &softwareText, std::string &storesText) const
{
    const char *const softwareLabel = "Software Modification: ";
    const char *const storesLabel = "Stores Type Number: ";
    Lock lock(m_lock);
    // Both texts are filled when nothing is known, and the stores text's state, 2, is returned for
    // the pair.
    if (!m_deviceModification.valid) {
        unknownText(softwareLabel, softwareText);
        return unknownText(storesLabel, storesText);
    }
    // For example, software modification 0x12 gives "Software Modification: 12H".
    softwareText = softwareLabel + toHex2(m_deviceModification.softwareModification) + "H";
    storesText = storesLabel + toHex2(m_deviceModification.storesType) + "H";
    return RESULT_NO_FAILURE;
}

int DynamicSign::flagText(const char *label, bool bad, const char *badText, const char *goodText,
                          std::string &text)
{
    text = label;
    text += bad ? badText : goodText;
    return failureResult(bad);
}

int DynamicSign::unknownText(const char *label, std::string &text)
{
    text = label;
    text += "Unknown";
    return RESULT_NOT_AVAILABLE;
}

int DynamicSign::knownFlagText(bool known, const char *label, bool bad, const char *badText,
                               const char *goodText, std::string &text)
{
    // When known is false, bad and both texts are ignored and the result is always 2 with
    // "Unknown".
    return known ? flagText(label, bad, badText, goodText, text) : unknownText(label, text);
}
