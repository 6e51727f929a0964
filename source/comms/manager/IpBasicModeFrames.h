#pragma once
#include "comms/codec/IpMsgConverter.h"
#include "comms/manager/BasicModeFrames.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CommsManager;
class Rs485Encoder;

// The basic-mode frames of the IP link: plain NMCS2 messages (no address byte, no check byte)
// written by the manager's encoder and handed to the device's station with the device's address
// text. The sequences speak of a device by a one-byte handle; this class keeps the address text of
// each handle. IP devices send their status of their own accord after a Set, a multi-message or a
// face; a multi-message goes whole; a fast poll waits IPFastPollInterDelay.
class IpBasicModeFrames : public BasicModeFrames {
public:
    // The control byte and the two CRC bytes around the data of a multi-message.
    static constexpr int multiMessageOverhead = 3;
    // The most data one multi-message can carry and still be wrapped by Halvern.
    static constexpr int maxMultiMessageData = IpMsgConverter::maxMessageLength - multiMessageOverhead;
    // Handles 1 to 254, like the serial addresses the sequences were written for.
    static constexpr size_t maxHandles = 254;

    IpBasicModeFrames(CommsManager &link, Rs485Encoder *encoder);

    // The handle of an address text, made at its first use. When every handle is taken the table
    // starts again: a site has far fewer IP devices than that.
    uint8_t handleOf(const std::string &addressText);
    std::string textOf(uint8_t handle) const;
    // The device the next flasher synchronisation or luminance goes to.
    void setBroadcastTarget(const std::string &addressText);
    // The data of a multi-message as it is sent: cut where it would no longer fit one message.
    static std::string fittingData(const std::string &data);

    void requestAllTestResults(uint8_t address);

    void statusRequest(uint8_t address) override;
    void requestTestResult(uint8_t address) override;
    void deviceModificationRequest(uint8_t address) override;
    void set(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode) override;
    void setData(uint8_t address, uint8_t data) override;
    void test(uint8_t address, bool red, bool amber, uint8_t driveCode) override;
    void testCode(uint8_t address, uint8_t code) override;
    void testStage(uint8_t address, uint8_t stage) override;
    // Never asked for: a multi-message goes whole (wholeMultiMessage).
    void multiMessagePart(uint8_t address, uint8_t first, uint8_t second) override;
    void multiMessageComplete(uint8_t address, bool lanterns, uint16_t crc) override;
    void setFace(uint8_t address, uint8_t face, int bright, bool lanterns) override;
    void flasherSynchronisation(int bright) override;
    void luminance(int bright, uint8_t level) override;

    bool sendsStatusOfItsOwn() const override;
    bool sendsWholeMultiMessages() const override;
    void wholeMultiMessage(uint8_t address, const std::string &data, bool lanterns) override;
    int fastPollInterDelay() const override;

private:
    // The message, written for the handle's address text, goes to that device with its reply
    // expected.
    template <typename Encode> void requestTo(uint8_t address, Encode encode);
    std::string broadcastTarget() const;

    CommsManager &m_link;
    Rs485Encoder *m_encoder;
    // The GUI thread names devices while the driver's thread sends to them.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::string m_broadcastTarget;
};
