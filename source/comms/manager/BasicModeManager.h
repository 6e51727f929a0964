#pragma once
#include "comms/link/CommsManager.h"
#include "core/threads/CriticalSection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BasicModeFrames;
class BasicModeSequencer;
class CommsDriver;
class DataPacket;
class Rs485Encoder;

// The mode manager of serial basic control and of the five-byte monitor: the request/reply
// sequencer behind the main window's command buttons on an RS485 line. Each entry point builds a
// frame, hands it to the driver and moves a numbered state machine that the driver's callbacks
// (reply, no reply, broadcast sent, manager timer) and the main window (Step, abort, VMS progress
// box elapsed) walk on. The end of every sequence, normal or aborted, posts WM_APP+2; a pause
// without auto-step posts WM_APP+3 and waits for Step.
//
// Each sequence is a class of its own with a step table, and BasicModeSequencer hands every event
// to the one that owns the current state; this class holds the lock and gives the sequences the
// RS485 frames (Rs485BasicModeFrames).
//
// Every entry point and callback runs under m_lock, including the hand-over to the driver, so the
// callbacks of an exchange always find the state its entry point set. The lock is taken before any
// driver lock; the driver calls in here with none of its own locks held.
class BasicModeManager : public CommsManager {
public:
    explicit BasicModeManager(CommsDriver *driver, LinkType linkType = ltRS485);
    ~BasicModeManager() override;

    void setDriver(CommsDriver *driver);

    // The state of the sequence; 0 is idle, 1 an abort waiting for its outstanding exchange.
    uint32_t getState();

    // Single requests; the state stays as it was.
    void sendStatusRequest(uint8_t address);
    void sendRequestTestResult(uint8_t address);
    void sendDeviceModificationRequest(uint8_t address);
    // The message part first, then its companion once the first reply came.
    void sendStatusRequestPair(uint8_t address, uint8_t companion);
    void sendRequestTestResultPair(uint8_t address, uint8_t companion);

    void sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode, bool autoStatus);
    // A Set with a raw data byte (the standard aspect code of an intelligent indicator); the
    // count-down (s) lengthens the wait before the automatic status request.
    void sendSetData(uint8_t address, uint8_t data, bool autoStatus, int countdown);
    void sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode, bool autoResult);
    void sendTestCode(uint8_t address, uint8_t code, bool autoResult);
    void sendTestStage(uint8_t address, uint8_t stage, bool autoResult);
    void sendFlasherSynchronisation(bool bright);
    void sendLuminance(bool bright, uint8_t level);

    void startSetAllAspects(uint8_t address, const std::string &signType);
    void startSetAllSacs(uint8_t address, const std::string &signType);
    void startSetAllFaces(uint8_t address, const std::string &signType, int vmsProtocol, int firstFace);
    void startTestAllAspects(uint8_t address, const std::string &signType);
    void startTestAllSacs(uint8_t address, const std::string &signType);
    void startGetAllStatus(uint8_t address, const std::string &signType);
    void startGetAllStatusSac(uint8_t address, const std::string &signType);
    void startGetAllStatusText(uint8_t address, const std::string &signType);
    void startGetAllStatusPair(uint8_t address, uint8_t companion, const std::string &signType,
                               const std::string &companionType);
    void startTestSequence(uint8_t address, const std::string &signType, int stageCount);
    void startTestSequencePair(uint8_t address, uint8_t companion, const std::string &signType,
                               int stageCount, const std::string &companionType);

    // Multi-message data: the multi-message text layout, or a recall or test-picture block.
    void sendMultiMessage(uint8_t address, const std::string &signType, const std::string &data,
                          bool lanterns, bool autoStatus);
    void sendMultiMessageWithAspect(uint8_t address, uint8_t companion, const std::string &signType,
                                    const std::string &companionType, const std::string &data, bool lanterns,
                                    bool red, bool amber, int bright, uint8_t driveCode, bool autoStatus);
    void sendMultiMessageWithSac(uint8_t address, uint8_t companion, const std::string &signType,
                                 const std::string &companionType, const std::string &data, bool lanterns,
                                 uint8_t sac, bool autoStatus);
    void sendRecallMessage(uint8_t address, const std::string &signType, uint8_t messageNumber, bool lanterns,
                           bool autoStatus);
    void sendRecallMessageWithAspect(uint8_t address, uint8_t companion, const std::string &signType,
                                     const std::string &companionType, uint8_t messageNumber, bool red,
                                     bool amber, int bright, uint8_t driveCode, bool autoStatus);
    void sendRecallMessageWithSac(uint8_t address, uint8_t companion, const std::string &signType,
                                  const std::string &companionType, uint8_t messageNumber, uint8_t sac,
                                  bool autoStatus);
    void sendTestPicture(uint8_t address, const std::string &signType, int pictureNumber, bool autoStatus);
    void sendSetFace(uint8_t address, uint8_t face, const std::string &signType, int vmsProtocol, int bright,
                     bool lanterns, bool autoStatus);

    // SET ALL aspectKind of a two-part sign: the message part, then its indicator part.
    void setMs3PairRecall(uint8_t address, uint8_t companion, const std::string &signType,
                          uint8_t messageNumber, const std::string &companionType);
    void setMs3PairText(uint8_t address, uint8_t companion, const std::string &signType,
                        const std::string &data, const std::string &companionType);
    void setMs4PairTestPicture(uint8_t address, uint8_t companion, const std::string &signType,
                               int pictureNumber, const std::string &companionType);
    void setMs4PairText(uint8_t address, uint8_t companion, const std::string &signType,
                        const std::string &data, const std::string &companionType);

    // Poll until abort, FastPollInterDelay after every reply or failure.
    void startFastPollDeviceModification(uint8_t address);
    void startFastPollStatus(uint8_t address);

    void abort() override;
    void advance() override;
    // The VMS progress box has run its interval.
    void onVmsProgressDone();

    void onBroadcastSent() override;
    void onReplyFailed() override;
    void onUnsolicitedMessage(const DataPacket &packet) override;
    void onReplyReceived(const DataPacket &packet) override;
    void onTimerExpired() override;
    void onPacketSent() override;

protected:
    using FramesMaker = std::function<std::unique_ptr<BasicModeFrames>(CommsManager &, Rs485Encoder *)>;
    // The same sequencer on another link, with that link's frames.
    BasicModeManager(CommsDriver *driver, LinkType linkType, const FramesMaker &makeFrames);
    BasicModeFrames &frames() { return *m_frames; }
    // Runs the action under the manager lock.
    void underLock(const std::function<void(BasicModeSequencer &)> &action);

private:
    CriticalSection m_lock;
    std::unique_ptr<BasicModeFrames> m_frames;
    std::unique_ptr<BasicModeSequencer> m_sequencer;
};
