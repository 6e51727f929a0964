#pragma once
#include "comms/manager/BasicModeManager.h"

#include <cstdint>
#include <string>

class IpBasicModeFrames;
class TwoPartSignSequence;

// The mode manager of IP basic control: the basic-mode sequencer behind the same command buttons,
// for a device reached over IP through its station. A device is named by its address text
// ("a.b.c.d:port"); requests are plain NMCS2 messages to that device; after a Set, a multi-message
// or a face the run waits for the Status Reply the device sends of its own accord (at most
// 25000 ms, which the station hands over as an unsolicited message) before it goes on; a
// multi-message goes whole; the broadcasts go to the one device; a fast poll waits
// IPFastPollInterDelay.
//
// The states are the basic manager's, reported under the IP numbers, each the twin of its serial
// state, with the status-reply waits numbered after the step they follow.
class IpModeManager : public BasicModeManager {
public:
    explicit IpModeManager(CommsDriver *driver);
    ~IpModeManager() override;

    // The state under its IP number; 0 is idle, 1 an abort waiting for its outstanding exchange.
    uint32_t getState();
    // The IP number of a basic-mode state (the status-reply wait by the state it followed).
    static uint32_t ipStateOf(uint32_t state, uint32_t statusWaitFrom);

    void sendStatusRequest(const std::string &address);
    void sendRequestTestResult(const std::string &address);
    void sendRequestAllTestResults(const std::string &address);
    void sendDeviceModificationRequest(const std::string &address);
    void sendStatusRequestPair(const std::string &address, const std::string &companion);
    void sendRequestTestResultPair(const std::string &address, const std::string &companion);

    void sendSet(const std::string &address, bool red, bool amber, int bright, uint8_t driveCode,
                 bool autoStatus);
    void sendSetData(const std::string &address, uint8_t data, bool autoStatus, int countdown);
    void sendTest(const std::string &address, bool red, bool amber, uint8_t driveCode, bool autoResult);
    void sendTestCode(const std::string &address, uint8_t code, bool autoResult);
    void sendTestStage(const std::string &address, uint8_t stage, bool autoResult);
    void sendFlasherSynchronisation(const std::string &address, bool bright);
    void sendLuminance(const std::string &address, bool bright, uint8_t level);

    void startSetAllAspects(const std::string &address, const std::string &signType);
    void startSetAllSacs(const std::string &address, const std::string &signType);
    void startSetAllFaces(const std::string &address, const std::string &signType, int vmsProtocol,
                          int firstFace);
    void startTestAllAspects(const std::string &address, const std::string &signType);
    void startTestAllSacs(const std::string &address, const std::string &signType);
    void startGetAllStatus(const std::string &address, const std::string &signType);
    void startGetAllStatusSac(const std::string &address, const std::string &signType);
    void startGetAllStatusText(const std::string &address, const std::string &signType);
    void startGetAllStatusPair(const std::string &address, const std::string &companion,
                               const std::string &signType, const std::string &companionType);
    void startTestSequence(const std::string &address, const std::string &signType, int stageCount);
    void startTestSequencePair(const std::string &address, const std::string &companion,
                               const std::string &signType, int stageCount, const std::string &companionType);

    void sendMultiMessage(const std::string &address, const std::string &signType, const std::string &data,
                          bool lanterns, bool autoStatus);
    void sendMultiMessageWithAspect(const std::string &address, const std::string &companion,
                                    const std::string &signType, const std::string &companionType,
                                    const std::string &data, bool lanterns, bool red, bool amber, int bright,
                                    uint8_t driveCode, bool autoStatus);
    void sendMultiMessageWithSac(const std::string &address, const std::string &companion,
                                 const std::string &signType, const std::string &companionType,
                                 const std::string &data, bool lanterns, uint8_t sac, bool autoStatus);
    void sendRecallMessage(const std::string &address, const std::string &signType, uint8_t messageNumber,
                           bool lanterns, bool autoStatus);
    void sendRecallMessageWithAspect(const std::string &address, const std::string &companion,
                                     const std::string &signType, const std::string &companionType,
                                     uint8_t messageNumber, bool red, bool amber, int bright,
                                     uint8_t driveCode, bool autoStatus);
    void sendRecallMessageWithSac(const std::string &address, const std::string &companion,
                                  const std::string &signType, const std::string &companionType,
                                  uint8_t messageNumber, uint8_t sac, bool autoStatus);
    void sendTestPicture(const std::string &address, const std::string &signType, int pictureNumber,
                         bool autoStatus);
    void sendSetFace(const std::string &address, uint8_t face, const std::string &signType, int vmsProtocol,
                     int bright, bool lanterns, bool autoStatus);

    void setMs3PairRecall(const std::string &address, const std::string &companion,
                          const std::string &signType, uint8_t messageNumber,
                          const std::string &companionType);
    void setMs3PairText(const std::string &address, const std::string &companion, const std::string &signType,
                        const std::string &data, const std::string &companionType);
    void setMs4PairTestPicture(const std::string &address, const std::string &companion,
                               const std::string &signType, int pictureNumber,
                               const std::string &companionType);
    void setMs4PairText(const std::string &address, const std::string &companion, const std::string &signType,
                        const std::string &data, const std::string &companionType);

    void startFastPollDeviceModification(const std::string &address);
    void startFastPollStatus(const std::string &address);

    // A Status Reply the device sent of its own accord moves a status-reply wait on; in idle it
    // ends once more, in an abort pending it ends the abort. Anything else is ignored.
    void onUnsolicitedMessage(const DataPacket &packet) override;

private:
    using PairText = void (TwoPartSignSequence::*)(uint8_t, uint8_t, const std::string &, const std::string &,
                                                   bool, const std::string &);

    uint8_t handleOf(const std::string &address);
    void setPairText(PairText set, const std::string &address, const std::string &companion,
                     const std::string &signType, const std::string &data, const std::string &companionType);

    // Owned by the base; made by the constructor.
    IpBasicModeFrames *m_ipFrames = nullptr;
};
