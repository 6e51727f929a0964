/*
 * A locked front for BasicModeSequencer. Each public entry point takes m_lock and forwards to one
 * of the sequencer's groups: run, singleRequests, walks, messages, twoPartSigns or faces. Each
 * callback from the driver or the window becomes one BasicModeSequence event for handle. The
 * frames are built first, from the manager itself and its encoder, and the sequencer is then given
 * both, so it sends through whatever link the frames were made for. No method here inspects a
 * packet; only the fact that a reply came or failed reaches the sequencer.
 */
#include "comms/manager/BasicModeManager.h"

#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/Rs485BasicModeFrames.h"
#include "core/threads/Lock.h"

// The plain constructor delegates with a maker that builds the RS485 frames. The maker is called
// once, in the delegated constructor, with this manager and its encoder.
BasicModeManager::BasicModeManager(CommsDriver *driver, LinkType linkType)
    : BasicModeManager(driver, linkType, [](CommsManager &link, Rs485Encoder *encoder) {
          return std::make_unique<Rs485BasicModeFrames>(link, encoder);
      })
{
}

// The sequencer is given a reference to *m_frames, so m_frames must be declared before m_sequencer
// to be built first. makeFrames receives *this while this object is still being constructed; at
// that point only the CommsManager base is complete.
BasicModeManager::BasicModeManager(CommsDriver *driver, LinkType linkType, const FramesMaker &makeFrames)
    : CommsManager(driver, linkType), m_frames(makeFrames(*this, getEncoder())),
      m_sequencer(std::make_unique<BasicModeSequencer>(*this, *m_frames))
{
}

// Lets a derived manager act on the sequencer under the same lock as the entry points and
// callbacks, so its steps cannot interleave with theirs.
void BasicModeManager::underLock(const std::function<void(BasicModeSequencer &)> &action)
{
    Lock lock(m_lock);
    action(*m_sequencer);
}

// Defined here, where both types are complete, because unique_ptr must see the full type to
// destroy it. Members are destroyed in reverse order, so the sequencer goes before the frames it
// refers to.
BasicModeManager::~BasicModeManager() = default;

void BasicModeManager::setDriver(CommsDriver *driver)
{
    // The driver swap and the reset of the outstanding-reply flag happen together under the lock,
    // so no callback sees one without the other.
    Lock lock(m_lock);
    setDriverPointer(driver);
    // The old driver's outstanding exchange will never be answered through the new one.
    m_sequencer->run().m_replyOutstanding = false;
}

uint32_t BasicModeManager::getState()
{
    // Read under the lock, so the caller never sees a state written halfway through a callback's
    // step.
    Lock lock(m_lock);
    return m_sequencer->run().m_state;
}

// ---- Single requests and fast poll ------------------------------------------------------------

void BasicModeManager::sendStatusRequest(uint8_t address)
{
    Lock lock(m_lock);
    // requestStatus only marks a reply as outstanding, when there is a driver, and hands the frame
    // on; it changes no sequence state.
    m_sequencer->run().requestStatus(address);
}

void BasicModeManager::sendRequestTestResult(uint8_t address)
{
    Lock lock(m_lock);
    m_sequencer->run().requestTestResult(address);
}

void BasicModeManager::sendDeviceModificationRequest(uint8_t address)
{
    Lock lock(m_lock);
    m_sequencer->run().requestDeviceModification(address);
}

void BasicModeManager::sendStatusRequestPair(uint8_t address, uint8_t companion)
{
    Lock lock(m_lock);
    // Unlike the three requests above, the pairs go through singleRequests, which must take the
    // first reply before it sends to the companion.
    m_sequencer->singleRequests().sendStatusRequestPair(address, companion);
}

void BasicModeManager::sendRequestTestResultPair(uint8_t address, uint8_t companion)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().sendRequestTestResultPair(address, companion);
}

void BasicModeManager::sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode,
                               bool autoStatus)
{
    Lock lock(m_lock);
    // The Set and Test sends go through singleRequests, which receives the autoStatus and
    // autoResult flags; the sends above take no such flag.
    m_sequencer->singleRequests().sendSet(address, red, amber, bright, driveCode, autoStatus);
}

void BasicModeManager::sendSetData(uint8_t address, uint8_t data, bool autoStatus, int countdown)
{
    Lock lock(m_lock);
    // The count-down ends up in BasicModeRun::statusWaitMs, which adds a second for each unit of
    // it to the configured status delay.
    m_sequencer->singleRequests().sendSetData(address, data, autoStatus, countdown);
}

void BasicModeManager::sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode, bool autoResult)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().sendTest(address, red, amber, driveCode, autoResult);
}

void BasicModeManager::sendTestCode(uint8_t address, uint8_t code, bool autoResult)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().sendTestCode(address, code, autoResult);
}

void BasicModeManager::sendTestStage(uint8_t address, uint8_t stage, bool autoResult)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().sendTestStage(address, stage, autoResult);
}

void BasicModeManager::sendFlasherSynchronisation(bool bright)
{
    Lock lock(m_lock);
    // A broadcast expects no reply. The sequence moves on when the link reports it gone, through
    // onBroadcastSent.
    m_sequencer->singleRequests().sendFlasherSynchronisation(bright);
}

void BasicModeManager::sendLuminance(bool bright, uint8_t level)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().sendLuminance(bright, level);
}

void BasicModeManager::startFastPollDeviceModification(uint8_t address)
{
    Lock lock(m_lock);
    // The fast polls have no end of their own; only abort stops them, and each poll is spaced by
    // the frames' fastPollInterDelay.
    m_sequencer->singleRequests().startFastPollDeviceModification(address);
}

void BasicModeManager::startFastPollStatus(uint8_t address)
{
    Lock lock(m_lock);
    m_sequencer->singleRequests().startFastPollStatus(address);
}

// ---- Walks ------------------------------------------------------------------------------------

void BasicModeManager::startSetAllAspects(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    // Every walk starts with the address and sign type. Replies, timers and Step then drive each
    // later step, through the event callbacks below.
    m_sequencer->walks().startSetAllAspects(address, signType);
}

void BasicModeManager::startSetAllSacs(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startSetAllSacs(address, signType);
}

void BasicModeManager::startTestAllAspects(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startTestAllAspects(address, signType);
}

void BasicModeManager::startTestAllSacs(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startTestAllSacs(address, signType);
}

void BasicModeManager::startGetAllStatus(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startGetAllStatus(address, signType);
}

void BasicModeManager::startGetAllStatusSac(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startGetAllStatusSac(address, signType);
}

void BasicModeManager::startGetAllStatusText(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_sequencer->walks().startGetAllStatusText(address, signType);
}

// stageCount tells the walk how many test stages to step through.
void BasicModeManager::startTestSequence(uint8_t address, const std::string &signType, int stageCount)
{
    Lock lock(m_lock);
    m_sequencer->walks().startTestSequence(address, signType, stageCount);
}

// ---- Multi-messages ---------------------------------------------------------------------------

void BasicModeManager::sendMultiMessage(uint8_t address, const std::string &signType, const std::string &data,
                                        bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    // Multi-message sends go through the messages group, which keeps the lanterns setting that the
    // two-part text sends below read back.
    m_sequencer->messages().sendMultiMessage(address, signType, data, lanterns, autoStatus);
}

void BasicModeManager::sendMultiMessageWithAspect(uint8_t address, uint8_t companion,
                                                  const std::string &signType,
                                                  const std::string &companionType, const std::string &data,
                                                  bool lanterns, bool red, bool amber, int bright,
                                                  uint8_t driveCode, bool autoStatus)
{
    Lock lock(m_lock);
    // The aspect and SAC variants also address a companion. The companion's type goes with it,
    // which BasicModeRun uses to tell whether it is the intelligent indicator.
    m_sequencer->messages().sendMultiMessageWithAspect(address, companion, signType, companionType, data,
                                                       lanterns, red, amber, bright, driveCode, autoStatus);
}

void BasicModeManager::sendMultiMessageWithSac(uint8_t address, uint8_t companion,
                                               const std::string &signType, const std::string &companionType,
                                               const std::string &data, bool lanterns, uint8_t sac,
                                               bool autoStatus)
{
    Lock lock(m_lock);
    m_sequencer->messages().sendMultiMessageWithSac(address, companion, signType, companionType, data,
                                                    lanterns, sac, autoStatus);
}

void BasicModeManager::sendRecallMessage(uint8_t address, const std::string &signType, uint8_t messageNumber,
                                         bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    m_sequencer->messages().sendRecallMessage(address, signType, messageNumber, lanterns, autoStatus);
}

void BasicModeManager::sendRecallMessageWithAspect(uint8_t address, uint8_t companion,
                                                   const std::string &signType,
                                                   const std::string &companionType, uint8_t messageNumber,
                                                   bool red, bool amber, int bright, uint8_t driveCode,
                                                   bool autoStatus)
{
    Lock lock(m_lock);
    m_sequencer->messages().sendRecallMessageWithAspect(address, companion, signType, companionType,
                                                        messageNumber, red, amber, bright, driveCode,
                                                        autoStatus);
}

void BasicModeManager::sendRecallMessageWithSac(uint8_t address, uint8_t companion,
                                                const std::string &signType, const std::string &companionType,
                                                uint8_t messageNumber, uint8_t sac, bool autoStatus)
{
    Lock lock(m_lock);
    m_sequencer->messages().sendRecallMessageWithSac(address, companion, signType, companionType,
                                                     messageNumber, sac, autoStatus);
}

void BasicModeManager::sendTestPicture(uint8_t address, const std::string &signType, int pictureNumber,
                                       bool autoStatus)
{
    Lock lock(m_lock);
    m_sequencer->messages().sendTestPicture(address, signType, pictureNumber, autoStatus);
}

// ---- Two-part signs ---------------------------------------------------------------------------

void BasicModeManager::startGetAllStatusPair(uint8_t address, uint8_t companion, const std::string &signType,
                                             const std::string &companionType)
{
    Lock lock(m_lock);
    // The two-part methods all take the companion's address and type alongside the sign's own.
    m_sequencer->twoPartSigns().startGetAllStatusPair(address, companion, signType, companionType);
}

void BasicModeManager::startTestSequencePair(uint8_t address, uint8_t companion, const std::string &signType,
                                             int stageCount, const std::string &companionType)
{
    Lock lock(m_lock);
    m_sequencer->twoPartSigns().startTestSequencePair(address, companion, signType, stageCount,
                                                      companionType);
}

void BasicModeManager::setMs3PairRecall(uint8_t address, uint8_t companion, const std::string &signType,
                                        uint8_t messageNumber, const std::string &companionType)
{
    Lock lock(m_lock);
    m_sequencer->twoPartSigns().setMs3PairRecall(address, companion, signType, messageNumber, companionType);
}

void BasicModeManager::setMs3PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                      const std::string &data, const std::string &companionType)
{
    Lock lock(m_lock);
    // These methods take no lanterns parameter. They reuse the value the messages group holds,
    // read under the same lock, so a pair text follows the lanterns of the most recent message
    // setting.
    m_sequencer->twoPartSigns().setMs3PairText(address, companion, signType, data,
                                               m_sequencer->messages().lanterns(), companionType);
}

void BasicModeManager::setMs4PairTestPicture(uint8_t address, uint8_t companion, const std::string &signType,
                                             int pictureNumber, const std::string &companionType)
{
    Lock lock(m_lock);
    m_sequencer->twoPartSigns().setMs4PairTestPicture(address, companion, signType, pictureNumber,
                                                      companionType);
}

void BasicModeManager::setMs4PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                      const std::string &data, const std::string &companionType)
{
    Lock lock(m_lock);
    m_sequencer->twoPartSigns().setMs4PairText(address, companion, signType, data,
                                               m_sequencer->messages().lanterns(), companionType);
}

// ---- VMS faces --------------------------------------------------------------------------------

void BasicModeManager::sendSetFace(uint8_t address, uint8_t face, const std::string &signType,
                                   int vmsProtocol, int bright, bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    // vmsProtocol and the brightness go to the faces group, which writes the Set Face frame
    // through the run.
    m_sequencer->faces().sendSetFace(address, face, signType, vmsProtocol, bright, lanterns, autoStatus);
}

void BasicModeManager::startSetAllFaces(uint8_t address, const std::string &signType, int vmsProtocol,
                                        int firstFace)
{
    Lock lock(m_lock);
    m_sequencer->faces().startSetAllFaces(address, signType, vmsProtocol, firstFace);
}

// ---- Events -----------------------------------------------------------------------------------

void BasicModeManager::onReplyReceived(const DataPacket &)
{
    Lock lock(m_lock);
    // The packet is ignored; the sequencer only learns that the outstanding exchange was answered.
    m_sequencer->handle(BasicModeSequence::Reply);
}

void BasicModeManager::onReplyFailed()
{
    Lock lock(m_lock);
    // Called when the driver gives up on the outstanding reply. Each sequence decides whether to
    // retry, skip or end.
    m_sequencer->handle(BasicModeSequence::NoReply);
}

void BasicModeManager::onTimerExpired()
{
    Lock lock(m_lock);
    // The manager timer that BasicModeRun::wait started through the driver has run out.
    m_sequencer->handle(BasicModeSequence::Timer);
}

void BasicModeManager::advance()
{
    Lock lock(m_lock);
    // The operator's Step, which BasicModeRun::askForStep asked for when auto-step is off.
    m_sequencer->handle(BasicModeSequence::Step);
}

void BasicModeManager::onVmsProgressDone()
{
    Lock lock(m_lock);
    // The VMS progress box that BasicModeRun::showProgressBox opened has run its interval.
    m_sequencer->handle(BasicModeSequence::BoxDone);
}

void BasicModeManager::onBroadcastSent()
{
    Lock lock(m_lock);
    // Broadcasts expect no reply, so this report is what lets a broadcast step go on.
    m_sequencer->handle(BasicModeSequence::BroadcastSent);
}

// Messages nobody asked for play no part in any sequence.
void BasicModeManager::onUnsolicitedMessage(const DataPacket &) {}

void BasicModeManager::onPacketSent() {}

void BasicModeManager::abort()
{
    Lock lock(m_lock);
    // The sequencer's abort may leave a sequence waiting for its outstanding exchange before it
    // ends; getState then reports 1.
    m_sequencer->abort();
}
