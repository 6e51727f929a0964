/*
 * Turns the sequences' basic-mode requests into plain IP messages. Each request looks up its
 * one-byte handle to get the device's address text, has the encoder write the message for that
 * text, then passes it to the link for that device. handleOf makes handles on first use and textOf
 * reads them back, both under one mutex. The broadcast target, stored beforehand, decides where
 * flasher synchronisation and luminance go. A multi-message is sent whole, cut to what one message
 * holds, and a warning event is logged when it is cut.
 */
#include "comms/manager/IpBasicModeFrames.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/link/CommsManager.h"
#include "core/base/Crc.h"
#include "core/events/EventListManager.h"
#include "core/events/EventLog.h"
#include "core/events/EventState.h"
#include "core/settings/Configuration.h"
#include "core/threads/DateTimestamp.h"

#include <algorithm>
#include <memory>

namespace {

// The tester mode of IP basic control, whose event list hears of a message that was cut.
constexpr int ipBasicControlMode = 1;

} // namespace

// The link is held by reference and the encoder by pointer, and every request uses both, so both
// must outlive this object.
IpBasicModeFrames::IpBasicModeFrames(CommsManager &link, Rs485Encoder *encoder)
    : m_link(link), m_encoder(encoder)
{
}

uint8_t IpBasicModeFrames::handleOf(const std::string &addressText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find(m_texts.begin(), m_texts.end(), addressText);
    if (found == m_texts.end()) {
        // A handle is the text's index plus one, in the order texts arrive, so the first text gets
        // 1 and the second gets 2. When 254 texts are held, a 255th clears the table and becomes
        // handle 1, so every handle given out before then now names another text or none.
        if (m_texts.size() >= maxHandles)
            m_texts.clear();
        m_texts.push_back(addressText);
        found = m_texts.end() - 1;
    }
    return static_cast<uint8_t>(found - m_texts.begin() + 1);
}

std::string IpBasicModeFrames::textOf(uint8_t handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handle 0, or a handle past the texts now held (as after the table was cleared), yields an
    // empty string.
    return handle >= 1 && handle <= m_texts.size() ? m_texts[handle - 1] : std::string();
}

void IpBasicModeFrames::setBroadcastTarget(const std::string &addressText)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_broadcastTarget = addressText;
}

std::string IpBasicModeFrames::fittingData(const std::string &data)
{
    return data.substr(0, std::min<size_t>(data.size(), maxMultiMessageData));
}

template <typename Encode> void IpBasicModeFrames::requestTo(uint8_t address, Encode encode)
{
    // The lock is taken and released inside textOf, so encoding and sending run without it, encode
    // first and then send.
    const std::string text = textOf(address);
    encode(text);
    m_link.sendPacketTo(true, text);
}

std::string IpBasicModeFrames::broadcastTarget() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_broadcastTarget;
}

void IpBasicModeFrames::requestAllTestResults(uint8_t address)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpRequestAllTestResults(text); });
}

void IpBasicModeFrames::statusRequest(uint8_t address)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpStatusRequest(text); });
}

void IpBasicModeFrames::requestTestResult(uint8_t address)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpRequestTestResult(text); });
}

void IpBasicModeFrames::deviceModificationRequest(uint8_t address)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpDeviceModificationRequest(text); });
}

void IpBasicModeFrames::set(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode)
{
    requestTo(address,
              [&](const std::string &text) { m_encoder->encodeIpSet(text, red, amber, bright, driveCode); });
}

void IpBasicModeFrames::setData(uint8_t address, uint8_t data)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpSetData(text, data); });
}

void IpBasicModeFrames::test(uint8_t address, bool red, bool amber, uint8_t driveCode)
{
    requestTo(address,
              [&](const std::string &text) { m_encoder->encodeIpTest(text, red, amber, driveCode); });
}

void IpBasicModeFrames::testCode(uint8_t address, uint8_t code)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpTestCode(text, code); });
}

void IpBasicModeFrames::testStage(uint8_t address, uint8_t stage)
{
    requestTo(address, [&](const std::string &text) { m_encoder->encodeIpTestStage(text, stage); });
}

void IpBasicModeFrames::multiMessagePart(uint8_t, uint8_t, uint8_t) {}

void IpBasicModeFrames::multiMessageComplete(uint8_t, bool, uint16_t) {}

void IpBasicModeFrames::wholeMultiMessage(uint8_t address, const std::string &data, bool lanterns)
{
    // The sign checks the CRC against what it received, so it covers exactly the bytes sent.
    const std::string sent = fittingData(data);
    // The warning goes to the event list of mode 1 and gives the sent and full byte counts and the
    // device's address text.
    if (sent.size() < data.size()) {
        EventListManager::getInstance()->addEvent(
            ipBasicControlMode,
            std::make_shared<EventLog>(
                ipBasicControlMode, "Multi-message text cut", DateTimestamp(), EVENT_WARNING,
                "Sent " + std::to_string(sent.size()) + " of " + std::to_string(data.size()) + " bytes to " +
                    textOf(address) + ": the rest does not fit one IP message",
                0));
    }
    // The length given to the encoder and the CRC both come from the cut data, never from data
    // itself.
    const int length = static_cast<int>(sent.size());
    requestTo(address, [&](const std::string &text) {
        m_encoder->encodeIpMultiMessage(text, reinterpret_cast<const uint8_t *>(sent.data()), length,
                                        lanterns, calculateCrc12(sent.data(), length));
    });
}

void IpBasicModeFrames::setFace(uint8_t address, uint8_t face, int bright, bool lanterns)
{
    requestTo(address,
              [&](const std::string &text) { m_encoder->encodeIpSetFace(text, face, bright, lanterns); });
}

void IpBasicModeFrames::flasherSynchronisation(int bright)
{
    m_encoder->encodeIpFlasherSynchronisation(bright);
    // Goes to whatever target setBroadcastTarget last stored, read under the mutex; nothing here
    // clears it after sending.
    m_link.sendBroadcastTo(broadcastTarget());
}

void IpBasicModeFrames::luminance(int bright, uint8_t level)
{
    m_encoder->encodeIpLuminance(bright, level);
    // Encoded first, then broadcast to the stored target, as with flasher synchronisation.
    m_link.sendBroadcastTo(broadcastTarget());
}

bool IpBasicModeFrames::sendsStatusOfItsOwn() const
{
    return true;
}

bool IpBasicModeFrames::sendsWholeMultiMessages() const
{
    return true;
}

int IpBasicModeFrames::fastPollInterDelay() const
{
    // Read from the configuration on every call, not kept here.
    return Configuration::getInstance()->getIPFastPollInterDelay();
}
