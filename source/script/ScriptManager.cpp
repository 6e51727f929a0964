#include "script/ScriptManager.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/link/CommsDriver.h"
#include "core/threads/Lock.h"
#include "script/Processor.h"

namespace {

int byteOf(const DataPacket &packet, int index)
{
    return index >= 0 && index < packet.getLength() ? packet[index] : -1;
}

} // namespace

ScriptManager::ScriptManager(CommsDriver *driver, Processor *processor)
    : CommsManager(driver, ltRS485), m_processor(processor)
{
}

void ScriptManager::abort()
{
    Lock lock(m_scriptLock);
    m_processor->halt();
}

void ScriptManager::advance()
{
    Lock lock(m_scriptLock);
    m_processor->resume();
}

void ScriptManager::onBroadcastSent()
{
    Lock lock(m_scriptLock);
}

void ScriptManager::onReplyFailed()
{
    Lock lock(m_scriptLock);
    m_processor->onReplyFailed();
}

void ScriptManager::onUnsolicitedMessage(const DataPacket &packet)
{
    Lock lock(m_scriptLock);
    if (packet.getLength() > 0 && packet[0] == StatusReplyCode)
        m_processor->onStatusReply();
}

void ScriptManager::onReplyReceived(const DataPacket &)
{
    Lock lock(m_scriptLock);
    m_processor->onReplyReceived();
}

void ScriptManager::onTimerExpired()
{
    Lock lock(m_scriptLock);
}

void ScriptManager::onPacketSent()
{
    Lock lock(m_scriptLock);
    m_processor->onPacketSent();
}

void ScriptManager::sendBytes(const uint8_t *bytes, int count, bool expectReply)
{
    getEncoder()->encodeBytes(bytes, count);
    sendPacket(expectReply);
}

void ScriptManager::sendBytesIp(const std::string &address, const uint8_t *bytes, int count, bool expectReply)
{
    getEncoder()->encodeBytes(bytes, count);
    sendPacketTo(expectReply, address);
}

void ScriptManager::sendCodeAndBytesIp(const std::string &address, uint8_t code, const uint8_t *bytes,
                                       int count, bool expectReply)
{
    getEncoder()->encodeCodeAndBytes(code, bytes, count);
    sendPacketTo(expectReply, address);
}

void ScriptManager::sendFrame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2, uint8_t check,
                              bool expectReply)
{
    getEncoder()->encodeFrameWithChecksum(address, code, data1, data2, check);
    sendPacket(expectReply);
}

void ScriptManager::sendIpMessage(const std::string &address, uint8_t code, uint8_t data1, uint8_t data2,
                                  bool expectReply)
{
    getEncoder()->encodeIpMessage(code, data1, data2);
    sendPacketTo(expectReply, address);
}

void ScriptManager::sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode)
{
    getEncoder()->encodeSet(address, red, amber, bright, driveCode);
    sendPacket(true);
}

void ScriptManager::sendIpSet(const std::string &address, bool red, bool amber, int bright, uint8_t driveCode)
{
    getEncoder()->encodeIpSet(address, red, amber, bright, driveCode);
    sendPacketTo(true, address);
}

void ScriptManager::sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode)
{
    getEncoder()->encodeTest(address, red, amber, driveCode);
    sendPacket(true);
}

void ScriptManager::sendIpTest(const std::string &address, bool red, bool amber, uint8_t driveCode)
{
    getEncoder()->encodeIpTest(address, red, amber, driveCode);
    sendPacketTo(true, address);
}

void ScriptManager::sendRequestTestResult(uint8_t address)
{
    getEncoder()->encodeRequestTestResult(address);
    sendPacket(true);
}

void ScriptManager::sendIpRequestTestResult(const std::string &address)
{
    getEncoder()->encodeIpRequestTestResult(address);
    sendPacketTo(true, address);
}

void ScriptManager::sendStatusRequest(uint8_t address)
{
    getEncoder()->encodeStatusRequest(address);
    sendPacket(true);
}

void ScriptManager::sendIpStatusRequest(const std::string &address)
{
    getEncoder()->encodeIpStatusRequest(address);
    sendPacketTo(true, address);
}

void ScriptManager::sendMultiMessagePart(uint8_t address, uint8_t first, uint8_t second)
{
    getEncoder()->encodeMultiMessagePart(address, first, second);
    sendPacket(true);
}

void ScriptManager::sendMultiMessageEnd(uint8_t address, bool lanterns, int crc)
{
    getEncoder()->encodeMultiMessageEnd(address, lanterns, crc);
    sendPacket(true);
}

void ScriptManager::sendIpMultiMessage(const std::string &address, const uint8_t *bytes, int count,
                                       bool lanterns, int crc)
{
    getEncoder()->encodeIpMultiMessage(address, bytes, count, lanterns, crc);
    sendPacketTo(true, address);
}

void ScriptManager::withdrawRequests()
{
    if (m_driver)
        m_driver->withdrawRequests();
}

int ScriptManager::getRxByte(int index)
{
    DataPacket packet;
    if (m_driver)
        m_driver->getLastReceived(packet);
    return byteOf(packet, index);
}

int ScriptManager::getTxByte(int index)
{
    DataPacket packet;
    if (m_driver)
        m_driver->getLastSent(packet);
    return byteOf(packet, index);
}

bool ScriptManager::getCommsError()
{
    return m_driver && m_driver->hadLineError();
}

bool ScriptManager::isMultiMessageRestart()
{
    return m_driver && m_driver->isMultiMessageRestart();
}

void ScriptManager::clearMultiMessageRestart()
{
    if (m_driver)
        m_driver->clearMultiMessageRestart();
}
