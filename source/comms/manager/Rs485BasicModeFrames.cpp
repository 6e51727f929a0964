/*
 * Turns each basic-mode request into an RS485 frame: the encoder writes the frame into the link's
 * packet, then the link sends it. Addressed frames go through request(), which sends expecting a
 * reply. The flasher synchronisation and luminance frames carry no device address and go out as
 * broadcasts.
 */
#include "comms/manager/Rs485BasicModeFrames.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/link/CommsManager.h"
#include "platform/Trace.h"

Rs485BasicModeFrames::Rs485BasicModeFrames(CommsManager &link, Rs485Encoder *encoder)
    : m_link(link), m_encoder(encoder)
{
}

void Rs485BasicModeFrames::request()
{
    // It sends whatever frame the packet holds, so every caller encodes first.
    m_link.sendPacket(true);
}

void Rs485BasicModeFrames::statusRequest(uint8_t address)
{
    m_encoder->encodeStatusRequest(address);
    request();
}

void Rs485BasicModeFrames::requestTestResult(uint8_t address)
{
    m_encoder->encodeRequestTestResult(address);
    request();
}

void Rs485BasicModeFrames::deviceModificationRequest(uint8_t address)
{
    m_encoder->encodeDeviceModificationRequest(address);
    request();
}

void Rs485BasicModeFrames::set(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode)
{
    m_encoder->encodeSet(address, red, amber, bright, driveCode);
    request();
    // The serial line's Sets show their drive code in the debugger output; the IP link's do not.
    platform::tracef("Drive Code: %d", driveCode);
}

void Rs485BasicModeFrames::setData(uint8_t address, uint8_t data)
{
    m_encoder->encodeSetData(address, data);
    request();
}

void Rs485BasicModeFrames::test(uint8_t address, bool red, bool amber, uint8_t driveCode)
{
    m_encoder->encodeTest(address, red, amber, driveCode);
    request();
}

void Rs485BasicModeFrames::testCode(uint8_t address, uint8_t code)
{
    m_encoder->encodeTestCode(address, code);
    request();
}

void Rs485BasicModeFrames::testStage(uint8_t address, uint8_t stage)
{
    m_encoder->encodeTestStage(address, stage);
    request();
}

void Rs485BasicModeFrames::multiMessagePart(uint8_t address, uint8_t first, uint8_t second)
{
    m_encoder->encodeMultiMessagePart(address, first, second);
    request();
}

void Rs485BasicModeFrames::multiMessageComplete(uint8_t address, bool lanterns, uint16_t crc)
{
    m_encoder->encodeMultiMessageEnd(address, lanterns, crc);
    request();
}

void Rs485BasicModeFrames::setFace(uint8_t address, uint8_t face, int bright, bool lanterns)
{
    m_encoder->encodeSetFace(address, face, bright, lanterns);
    request();
}

void Rs485BasicModeFrames::flasherSynchronisation(int bright)
{
    m_encoder->encodeFlasherSynchronisation(bright);
    // A broadcast gets no reply; the sequence moves on when the link reports it sent.
    m_link.sendBroadcast();
}

void Rs485BasicModeFrames::luminance(int bright, uint8_t level)
{
    m_encoder->encodeLuminance(bright, level);
    m_link.sendBroadcast();
}
