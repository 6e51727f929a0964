#pragma once
#include <cstdint>
#include <string>

#include "core/base/DataPacket.h"

// Declares one operation per NMCS2 message that the tester writes. Each call replaces the whole
// content of the output packet. The encoder validates nothing: it writes what it is given.
//
// Flags are set when true; a brightness argument means bright when it is 1 and dim for any other
// value; a code is ORed into its data byte unchanged. The address text of the IP operations names
// the device for the caller only and does not appear in the message.
class MessageEncoder {
public:
    explicit MessageEncoder(DataPacket *output);
    virtual ~MessageEncoder();

    MessageEncoder(const MessageEncoder &) = delete;
    MessageEncoder &operator=(const MessageEncoder &) = delete;

    virtual void encodeBytes(const uint8_t *bytes, int count) = 0;
    virtual void encodeFrame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2) = 0;
    // The check byte is written as given, even when it is wrong.
    virtual void encodeFrameWithChecksum(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2,
                                         uint8_t check) = 0;
    virtual void encodeCodeAndBytes(uint8_t control, const uint8_t *bytes, int count) = 0;
    virtual void encodeIpMessage(uint8_t control, uint8_t data1, uint8_t data2) = 0;
    virtual void encodeAcknowledgement(uint8_t address, uint8_t data1, uint8_t data2) = 0;
    virtual void encodeDeviceModificationRequest(uint8_t address) = 0;
    virtual void encodeDeviceModificationReply(uint8_t address, uint8_t storesType,
                                               uint8_t softwareModification) = 0;
    virtual void encodeIpDeviceModificationRequest(const std::string &addressText) = 0;
    virtual void encodeFlasherSynchronisation(int brightness) = 0;
    virtual void encodeIpFlasherSynchronisation(int brightness) = 0;
    virtual void encodeLuminance(int brightness, uint8_t level) = 0;
    // A Luminance broadcast that gives no dim/bright state (data 1 0xFF).
    virtual void encodeLuminanceLevel(uint8_t level) = 0;
    virtual void encodeIpLuminance(int brightness, uint8_t level) = 0;
    virtual void encodeSet(uint8_t address, bool red, bool amber, int brightness, uint8_t driveCode) = 0;
    virtual void encodeSetData(uint8_t address, uint8_t data2) = 0;
    virtual void encodeIpSet(const std::string &addressText, bool red, bool amber, int brightness,
                             uint8_t driveCode) = 0;
    virtual void encodeIpSetData(const std::string &addressText, uint8_t data2) = 0;
    virtual void encodeStatusRequest(uint8_t address) = 0;
    virtual void encodeIpStatusRequest(const std::string &addressText) = 0;
    // The argument after brightness is not used; it is kept for the callers that pass it.
    virtual void encodeStatusReply(uint8_t address, bool flasherSyncFailed, bool lampFailed, bool red,
                                   bool amber, int brightness, int unused, uint8_t driveCode) = 0;
    virtual void encodeRequestTestResult(uint8_t address) = 0;
    virtual void encodeIpRequestTestResult(const std::string &addressText) = 0;
    virtual void encodeIpRequestAllTestResults(const std::string &addressText) = 0;
    virtual void encodeTestCode(uint8_t address, uint8_t code) = 0;
    virtual void encodeTest(uint8_t address, bool red, bool amber, uint8_t driveCode) = 0;
    virtual void encodeTestStage(uint8_t address, uint8_t stage) = 0;
    virtual void encodeIpTestCode(const std::string &addressText, uint8_t code) = 0;
    virtual void encodeIpTest(const std::string &addressText, bool red, bool amber, uint8_t driveCode) = 0;
    virtual void encodeIpTestStage(const std::string &addressText, uint8_t stage) = 0;
    virtual void encodeTestResult(uint8_t address, bool passed) = 0;
    // Data 1 of a message-sign Test Result; bit 3 is always written 0.
    virtual void encodeTestResultFlags(uint8_t address, bool f7, bool f6, bool f5, bool f4, bool f2, bool f1,
                                       bool f0) = 0;
    virtual void encodeMultiMessagePart(uint8_t address, uint8_t data1, uint8_t data2) = 0;
    // crc is the 12-bit CRC of the message data; higher bits are not written.
    virtual void encodeMultiMessageEnd(uint8_t address, bool lanterns, int crc) = 0;
    virtual void encodeIpMultiMessage(const std::string &addressText, const uint8_t *bytes, int count,
                                      bool lanterns, int crc) = 0;
    virtual void encodeSetFace(uint8_t address, uint8_t faceCode, int brightness, bool lanterns) = 0;
    virtual void encodeIpSetFace(const std::string &addressText, uint8_t faceCode, int brightness,
                                 bool lanterns) = 0;

protected:
    DataPacket *m_packet;
};
