/*
 * Builds the serial form of each message with a numeric address. Most methods named encodeIp build
 * the IP form of the same message, taking an address text instead. The four protected write
 * operations are pure virtual, so only a subclass that gives them can be created.
 */
#pragma once
#include <cstdint>
#include <string>

#include "comms/codec/MessageEncoder.h"

// Computes the bytes of every message and hands them to one of four framing operations, which a
// subclass gives. A serial frame carries the exclusive or of its first four bytes as check byte.
class Nmcs2Encoder : public MessageEncoder {
public:
    explicit Nmcs2Encoder(DataPacket *output);
    ~Nmcs2Encoder() override;

    // Passes the bytes straight to writeBytes, with no framing and no check byte.
    void encodeBytes(const uint8_t *bytes, int count) override;
    void encodeFrame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2) override;
    // The check byte is taken as given, whereas encodeFrame computes it.
    void encodeFrameWithChecksum(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2,
                                 uint8_t check) override;
    // Sends the control code followed by the raw bytes through writeCodeAndBytes.
    void encodeCodeAndBytes(uint8_t control, const uint8_t *bytes, int count) override;
    // Sends the three bytes as an IP message with no address.
    void encodeIpMessage(uint8_t control, uint8_t data1, uint8_t data2) override;
    void encodeAcknowledgement(uint8_t address, uint8_t data1, uint8_t data2) override;
    void encodeDeviceModificationRequest(uint8_t address) override;
    void encodeDeviceModificationReply(uint8_t address, uint8_t storesType,
                                       uint8_t softwareModification) override;
    void encodeIpDeviceModificationRequest(const std::string &addressText) override;
    // Has no address parameter, because the frame goes to the broadcast address, as with both
    // serial luminance methods.
    void encodeFlasherSynchronisation(int brightness) override;
    void encodeIpFlasherSynchronisation(int brightness) override;
    void encodeLuminance(int brightness, uint8_t level) override;
    // Sends 0xFF as the dim/bright byte, so only the level is given.
    void encodeLuminanceLevel(uint8_t level) override;
    void encodeIpLuminance(int brightness, uint8_t level) override;
    void encodeSet(uint8_t address, bool red, bool amber, int brightness, uint8_t driveCode) override;
    void encodeSetData(uint8_t address, uint8_t data2) override;
    void encodeIpSet(const std::string &addressText, bool red, bool amber, int brightness,
                     uint8_t driveCode) override;
    void encodeIpSetData(const std::string &addressText, uint8_t data2) override;
    void encodeStatusRequest(uint8_t address) override;
    void encodeIpStatusRequest(const std::string &addressText) override;
    // Only a brightness of exactly 1 sets the bright bit, as with every brightness parameter here.
    void encodeStatusReply(uint8_t address, bool flasherSyncFailed, bool lampFailed, bool red, bool amber,
                           int brightness, int unused, uint8_t driveCode) override;
    void encodeRequestTestResult(uint8_t address) override;
    void encodeIpRequestTestResult(const std::string &addressText) override;
    void encodeIpRequestAllTestResults(const std::string &addressText) override;
    void encodeTestCode(uint8_t address, uint8_t code) override;
    void encodeTest(uint8_t address, bool red, bool amber, uint8_t driveCode) override;
    void encodeTestStage(uint8_t address, uint8_t stage) override;
    void encodeIpTestCode(const std::string &addressText, uint8_t code) override;
    void encodeIpTest(const std::string &addressText, bool red, bool amber, uint8_t driveCode) override;
    void encodeIpTestStage(const std::string &addressText, uint8_t stage) override;
    void encodeTestResult(uint8_t address, bool passed) override;
    // The flags fill bits 7 to 4 and 2 to 0 of data byte 1, and bit 3 has no flag.
    void encodeTestResultFlags(uint8_t address, bool f7, bool f6, bool f5, bool f4, bool f2, bool f1,
                               bool f0) override;
    void encodeMultiMessagePart(uint8_t address, uint8_t data1, uint8_t data2) override;
    // Only the low 12 bits of crc are sent, after the lanterns flag.
    void encodeMultiMessageEnd(uint8_t address, bool lanterns, int crc) override;
    // When bytes is null, only the control byte and the lanterns/CRC trailer are written.
    void encodeIpMultiMessage(const std::string &addressText, const uint8_t *bytes, int count, bool lanterns,
                              int crc) override;
    void encodeSetFace(uint8_t address, uint8_t faceCode, int brightness, bool lanterns) override;
    void encodeIpSetFace(const std::string &addressText, uint8_t faceCode, int brightness,
                         bool lanterns) override;

protected:
    // Receives the finished frame, with b4 as its check byte.
    virtual void writeFrame(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4) = 0;
    virtual void writeBytes(const uint8_t *bytes, int count) = 0;
    // b0 is the control byte, and b1 and b2 are the data bytes.
    virtual void writeIpMessage(uint8_t b0, uint8_t b1, uint8_t b2) = 0;
    virtual void writeCodeAndBytes(uint8_t code, const uint8_t *bytes, int count) = 0;

private:
    // A serial frame with its check byte computed.
    void frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2);
};
