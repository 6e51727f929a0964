#pragma once
#include "comms/manager/BasicModeFrames.h"

class CommsManager;
class Rs485Encoder;

// The basic-mode frames of an RS485 line: five-byte frames written by the manager's encoder into
// its packet and handed to its driver.
class Rs485BasicModeFrames : public BasicModeFrames {
public:
    Rs485BasicModeFrames(CommsManager &link, Rs485Encoder *encoder);

    void statusRequest(uint8_t address) override;
    void requestTestResult(uint8_t address) override;
    void deviceModificationRequest(uint8_t address) override;
    void set(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode) override;
    void setData(uint8_t address, uint8_t data) override;
    void test(uint8_t address, bool red, bool amber, uint8_t driveCode) override;
    void testCode(uint8_t address, uint8_t code) override;
    void testStage(uint8_t address, uint8_t stage) override;
    void multiMessagePart(uint8_t address, uint8_t first, uint8_t second) override;
    void multiMessageComplete(uint8_t address, bool lanterns, uint16_t crc) override;
    void setFace(uint8_t address, uint8_t face, int bright, bool lanterns) override;
    void flasherSynchronisation(int bright) override;
    void luminance(int bright, uint8_t level) override;

private:
    // The frame is in the packet; a reply is expected to it.
    void request();

    CommsManager &m_link;
    Rs485Encoder *m_encoder;
};
