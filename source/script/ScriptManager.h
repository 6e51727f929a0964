#pragma once
#include "comms/link/CommsManager.h"
#include "core/threads/CriticalSection.h"

#include <cstdint>
#include <string>

class Processor;

// The comms manager of the script, diagnostic, test and terminal modes. Towards the driver it is
// the listener: every callback takes this manager's own lock and is handed to the Processor (lock
// order: ScriptManager, then Processor). Towards the Processor it is the sender: one operation per
// kind of frame, none of which takes this manager's lock, so a Processor operation may send while
// it holds its own lock.
class ScriptManager : public CommsManager {
public:
    static constexpr uint8_t StatusReplyCode = 0x23;

    ScriptManager(CommsDriver *driver, Processor *processor);
    ~ScriptManager() override = default;

    void abort() override;
    void advance() override;
    void onBroadcastSent() override;
    void onReplyFailed() override;
    void onUnsolicitedMessage(const DataPacket &packet) override;
    void onReplyReceived(const DataPacket &packet) override;
    void onTimerExpired() override;
    void onPacketSent() override;

    void setDriver(CommsDriver *driver) { setDriverPointer(driver); }
    // At the end of a run: nothing the run handed to the driver goes out or is reported after this
    // (CommsDriver::withdrawRequests). Called holding neither this manager's nor the Processor's lock.
    void withdrawRequests();

    void sendBytes(const uint8_t *bytes, int count, bool expectReply);
    void sendBytesIp(const std::string &address, const uint8_t *bytes, int count, bool expectReply);
    void sendCodeAndBytesIp(const std::string &address, uint8_t code, const uint8_t *bytes, int count,
                            bool expectReply);
    void sendFrame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2, uint8_t check,
                   bool expectReply);
    void sendIpMessage(const std::string &address, uint8_t code, uint8_t data1, uint8_t data2,
                       bool expectReply);
    void sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode);
    void sendIpSet(const std::string &address, bool red, bool amber, int bright, uint8_t driveCode);
    void sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode);
    void sendIpTest(const std::string &address, bool red, bool amber, uint8_t driveCode);
    void sendRequestTestResult(uint8_t address);
    void sendIpRequestTestResult(const std::string &address);
    void sendStatusRequest(uint8_t address);
    void sendIpStatusRequest(const std::string &address);
    void sendMultiMessagePart(uint8_t address, uint8_t first, uint8_t second);
    void sendMultiMessageEnd(uint8_t address, bool lanterns, int crc);
    void sendIpMultiMessage(const std::string &address, const uint8_t *bytes, int count, bool lanterns,
                            int crc);

    // A byte of the driver's last received or sent frame, 0..255; -1 outside the frame.
    int getRxByte(int index);
    int getTxByte(int index);
    bool getCommsError();
    bool isMultiMessageRestart();
    void clearMultiMessageRestart();

private:
    CriticalSection m_scriptLock;
    Processor *m_processor;
};
