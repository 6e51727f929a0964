/*
 * Builds each message's bytes from typed values and hands them to the subclass's writeFrame,
 * writeIpMessage, writeBytes or writeCodeAndBytes. Serial messages go through frame, which appends
 * the exclusive or of the four bytes as the check byte. Most IP messages send just a control byte
 * and two data bytes, and they ignore the address text. Shared helpers pack lantern, brightness,
 * face and CRC bits into the layouts that Nmcs2Decoder reads back. encodeIpMultiMessage is the one
 * method that writes straight into the output packet.
 */
#include "comms/codec/Nmcs2Encoder.h"

#include "comms/codec/ControlField.h"

namespace {

// 0xFF as the dim/bright byte marks a luminance message that gives only a level, and 0xFF in both
// data bytes of a test-result request asks for every result.
constexpr uint8_t noDimBrightState = 0xFF;
constexpr uint8_t allTestResults = 0xFF;

constexpr uint8_t bit(bool flag, uint8_t mask)
{
    return flag ? mask : 0;
}

// Only a brightness of exactly 1 is bright.
constexpr uint8_t brightBit(int brightness, uint8_t mask)
{
    // So a brightness of 2 or -1 is sent as dim.
    return brightness == 1 ? mask : 0;
}

// driveCode must fit the low five bits, because it is ORed in unmasked. For example, red and
// bright with code 3 gives 0xA3.
uint8_t lampByte(bool red, bool amber, int brightness, uint8_t code)
{
    return static_cast<uint8_t>(bit(red, 0x80) | bit(amber, 0x40) | brightBit(brightness, 0x20) | code);
}

// This is lampByte without bit 5, so a Test command carries no brightness.
uint8_t testByte(bool red, bool amber, uint8_t code)
{
    return static_cast<uint8_t>(bit(red, 0x80) | bit(amber, 0x40) | code);
}

// Lanterns go in bit 7 and bright in bit 5, above a face code that must fit the low bits. For
// example, face 4, bright with lanterns gives 0xA4.
uint8_t faceByte(uint8_t faceCode, int brightness, bool lanterns)
{
    return static_cast<uint8_t>(bit(lanterns, 0x80) | brightBit(brightness, 0x20) | faceCode);
}

// Only bits 8 to 11 of crc reach this byte. For example, lanterns with crc 0xA34 gives 0x8A here
// and 0x34 in the low byte.
uint8_t crcHighByte(bool lanterns, int crc)
{
    return static_cast<uint8_t>(bit(lanterns, 0x80) | ((crc >> 8) & 0x0F));
}

uint8_t crcLowByte(int crc)
{
    return static_cast<uint8_t>(crc & 0xFF);
}

} // namespace

Nmcs2Encoder::Nmcs2Encoder(DataPacket *output) : MessageEncoder(output) {}

Nmcs2Encoder::~Nmcs2Encoder() = default;

void Nmcs2Encoder::frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    // For example, bytes 0x12, 0x07, 0x00 and 0x25 give the check byte 0x30, which is what
    // Nmcs2Decoder::isChecksumValid expects.
    writeFrame(address, control, data1, data2, static_cast<uint8_t>(address ^ control ^ data1 ^ data2));
}

void Nmcs2Encoder::encodeBytes(const uint8_t *bytes, int count)
{
    writeBytes(bytes, count);
}

void Nmcs2Encoder::encodeFrame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    frame(address, control, data1, data2);
}

void Nmcs2Encoder::encodeFrameWithChecksum(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2,
                                           uint8_t check)
{
    // The given check byte is written as it is, with no exclusive or computed.
    writeFrame(address, control, data1, data2, check);
}

void Nmcs2Encoder::encodeCodeAndBytes(uint8_t control, const uint8_t *bytes, int count)
{
    writeCodeAndBytes(control, bytes, count);
}

void Nmcs2Encoder::encodeIpMessage(uint8_t control, uint8_t data1, uint8_t data2)
{
    writeIpMessage(control, data1, data2);
}

void Nmcs2Encoder::encodeAcknowledgement(uint8_t address, uint8_t data1, uint8_t data2)
{
    frame(address, CF_ACKNOWLEDGEMENT, data1, data2);
}

void Nmcs2Encoder::encodeDeviceModificationRequest(uint8_t address)
{
    frame(address, CF_DEVICE_MODIFICATION_REQUEST, 0, 0);
}

void Nmcs2Encoder::encodeDeviceModificationReply(uint8_t address, uint8_t storesType,
                                                 uint8_t softwareModification)
{
    frame(address, CF_DEVICE_MODIFICATION_REPLY, storesType, softwareModification);
}

void Nmcs2Encoder::encodeIpDeviceModificationRequest(const std::string &)
{
    writeIpMessage(CF_DEVICE_MODIFICATION_REQUEST, 0, 0);
}

void Nmcs2Encoder::encodeFlasherSynchronisation(int brightness)
{
    // Flasher synchronisation and luminance go to the broadcast address. Data byte 1 is 1 for
    // bright and 0 otherwise.
    frame(nmcs2BroadcastAddress, CF_FLASHER_SYNCHRONISATION, brightBit(brightness, 1), 0);
}

void Nmcs2Encoder::encodeIpFlasherSynchronisation(int brightness)
{
    writeIpMessage(CF_FLASHER_SYNCHRONISATION, brightBit(brightness, 1), 0);
}

void Nmcs2Encoder::encodeLuminance(int brightness, uint8_t level)
{
    frame(nmcs2BroadcastAddress, CF_LUMINANCE, brightBit(brightness, 1), level);
}

void Nmcs2Encoder::encodeLuminanceLevel(uint8_t level)
{
    // 0xFF in data byte 1 sends the level without a dim/bright state, which the decoder reports as
    // dimBrightGiven false.
    frame(nmcs2BroadcastAddress, CF_LUMINANCE, noDimBrightState, level);
}

void Nmcs2Encoder::encodeIpLuminance(int brightness, uint8_t level)
{
    writeIpMessage(CF_LUMINANCE, brightBit(brightness, 1), level);
}

void Nmcs2Encoder::encodeSet(uint8_t address, bool red, bool amber, int brightness, uint8_t driveCode)
{
    frame(address, CF_SET, 0, lampByte(red, amber, brightness, driveCode));
}

void Nmcs2Encoder::encodeSetData(uint8_t address, uint8_t data2)
{
    frame(address, CF_SET, 0, data2);
}

void Nmcs2Encoder::encodeIpSet(const std::string &, bool red, bool amber, int brightness, uint8_t driveCode)
{
    writeIpMessage(CF_SET, 0, lampByte(red, amber, brightness, driveCode));
}

void Nmcs2Encoder::encodeIpSetData(const std::string &, uint8_t data2)
{
    writeIpMessage(CF_SET, 0, data2);
}

void Nmcs2Encoder::encodeStatusRequest(uint8_t address)
{
    frame(address, CF_STATUS_REQUEST, 0, 0);
}

void Nmcs2Encoder::encodeIpStatusRequest(const std::string &)
{
    writeIpMessage(CF_STATUS_REQUEST, 0, 0);
}

void Nmcs2Encoder::encodeStatusReply(uint8_t address, bool flasherSyncFailed, bool lampFailed, bool red,
                                     bool amber, int brightness, int, uint8_t driveCode)
{
    // Data byte 1 holds the two failure flags in bits 7 and 6, and data byte 2 uses the lamp
    // layout of a Set command.
    frame(address, CF_STATUS_REPLY,
          static_cast<uint8_t>(bit(flasherSyncFailed, 0x80) | bit(lampFailed, 0x40)),
          lampByte(red, amber, brightness, driveCode));
}

void Nmcs2Encoder::encodeRequestTestResult(uint8_t address)
{
    frame(address, CF_REQUEST_TEST_RESULT, 0, 0);
}

void Nmcs2Encoder::encodeIpRequestTestResult(const std::string &)
{
    writeIpMessage(CF_REQUEST_TEST_RESULT, 0, 0);
}

void Nmcs2Encoder::encodeIpRequestAllTestResults(const std::string &)
{
    // Nmcs2Decoder::isDataValid accepts these 0xFF bytes only for an intelligent indicator in IP
    // mode.
    writeIpMessage(CF_REQUEST_TEST_RESULT, allTestResults, allTestResults);
}

void Nmcs2Encoder::encodeTestCode(uint8_t address, uint8_t code)
{
    frame(address, CF_TEST, 0, code);
}

void Nmcs2Encoder::encodeTest(uint8_t address, bool red, bool amber, uint8_t driveCode)
{
    frame(address, CF_TEST, 0, testByte(red, amber, driveCode));
}

void Nmcs2Encoder::encodeTestStage(uint8_t address, uint8_t stage)
{
    frame(address, CF_TEST, 0, stage);
}

void Nmcs2Encoder::encodeIpTestCode(const std::string &, uint8_t code)
{
    writeIpMessage(CF_TEST, 0, code);
}

void Nmcs2Encoder::encodeIpTest(const std::string &, bool red, bool amber, uint8_t driveCode)
{
    writeIpMessage(CF_TEST, 0, testByte(red, amber, driveCode));
}

void Nmcs2Encoder::encodeIpTestStage(const std::string &, uint8_t stage)
{
    writeIpMessage(CF_TEST, 0, stage);
}

void Nmcs2Encoder::encodeTestResult(uint8_t address, bool passed)
{
    // getTestPassed reads 0 as passed and any other value as failed.
    frame(address, CF_TEST_RESULT, 0, passed ? 0 : 0xFF);
}

void Nmcs2Encoder::encodeTestResultFlags(uint8_t address, bool f7, bool f6, bool f5, bool f4, bool f2,
                                         bool f1, bool f0)
{
    // The flags fill bits 7 to 4 and 2 to 0 of data byte 1, in the order given, and bit 3 stays
    // clear.
    const uint8_t flags = static_cast<uint8_t>(bit(f7, 0x80) | bit(f6, 0x40) | bit(f5, 0x20) | bit(f4, 0x10) |
                                               bit(f2, 0x04) | bit(f1, 0x02) | bit(f0, 0x01));
    frame(address, CF_TEST_RESULT, flags, 0);
}

void Nmcs2Encoder::encodeMultiMessagePart(uint8_t address, uint8_t data1, uint8_t data2)
{
    frame(address, CF_MULTI_MESSAGE_INCOMPLETE, data1, data2);
}

void Nmcs2Encoder::encodeMultiMessageEnd(uint8_t address, bool lanterns, int crc)
{
    // The lanterns flag and the CRC's top four bits share data byte 1, and data byte 2 is the
    // CRC's low byte.
    frame(address, CF_MULTI_MESSAGE_COMPLETE, crcHighByte(lanterns, crc), crcLowByte(crc));
}

void Nmcs2Encoder::encodeIpMultiMessage(const std::string &, const uint8_t *bytes, int count, bool lanterns,
                                        int crc)
{
    // Without an output packet nothing is written.
    if (!m_packet)
        return;
    m_packet->clear();
    m_packet->pushBack(CF_MULTI_MESSAGE_COMPLETE);
    // Copying stops when bytes is null, when count is reached or when pushBack returns false. The
    // two trailer bytes are pushed after the loop in each case, so getIpMultiMessage can take them
    // from the end.
    for (int i = 0; bytes && i < count && m_packet->pushBack(bytes[i]); ++i) {
    }
    m_packet->pushBack(crcHighByte(lanterns, crc));
    m_packet->pushBack(crcLowByte(crc));
}

void Nmcs2Encoder::encodeSetFace(uint8_t address, uint8_t faceCode, int brightness, bool lanterns)
{
    frame(address, CF_SET, 0, faceByte(faceCode, brightness, lanterns));
}

void Nmcs2Encoder::encodeIpSetFace(const std::string &, uint8_t faceCode, int brightness, bool lanterns)
{
    writeIpMessage(CF_SET, 0, faceByte(faceCode, brightness, lanterns));
}
