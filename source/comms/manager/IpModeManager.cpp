/*
 * Adapts the basic-mode manager to IP devices that are named by address text. Each public call
 * turns every address text into a one-byte handle through the IP frames object and passes it to
 * the BasicModeManager call of the same name. The shared sequencer therefore runs unchanged, and
 * the frames object turns handles back into text when it sends. IP devices send their Status Reply
 * of their own accord, so an unsolicited packet that begins with that control code is passed to
 * the sequencer as a StatusReply event. getState reports the sequencer's state as an IP number,
 * using one table for ordinary states and one for status waits keyed by the state that began the
 * wait.
 */
#include "comms/manager/IpModeManager.h"

#include "comms/codec/ControlField.h"
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/BasicModeState.h"
#include "comms/manager/IpBasicModeFrames.h"

namespace {

// One row of a lookup: a basic-mode state and the number reported for it on IP. In ipTwins several
// states share 50. The numbers that ipStatusWaits gives to waits (6, 9, 16, 18, 48, 53, 57, 67,
// 89, 107) never appear in ipTwins, so a wait and an ordinary state never report the same number.
struct StateNumber {
    uint32_t state;
    // The number getState reports in place of state.
    uint32_t ip;
};

// Each basic-mode state and the number of its IP twin. The last frame of a multi-message is the
// whole message on IP, so the states that follow the Complete share the one number.
constexpr StateNumber ipTwins[] = {
    {stIdle, 0},
    {stAbortPending, 1},
    {stBroadcast, 2},
    {stSetAutoStatus, 3},
    {stSetWait, 4},
    {stSetStatus, 5},
    {stAllSet, 7},
    {stAllSetWait, 8},
    {stAllStatus, 10},
    {stAllPause, 11},
    {stAllAmber, 12},
    {stAllRed, 13},
    {stAllLastPause, 14},
    {stAllAmberWait, 15},
    {stAllLanternsWait, 17},
    {stTestAutoResult, 21},
    {stTestWait, 22},
    {stTestResult, 23},
    {stTaTest, 24},
    {stTaWait, 25},
    {stTaResult, 26},
    {stTaPause, 27},
    {stTaAmber, 28},
    {stTaRed, 29},
    {stTaAmberWait, 30},
    {stTaLastWait, 31},
    {stGaModification, 32},
    {stGaStatus, 33},
    {stStageAutoResult, 34},
    {stStageWait, 35},
    {stStageResult, 36},
    {stTxTest, 37},
    {stTxModification, 38},
    {stTxStatus, 39},
    {stTxResult, 40},
    {stSqTest, 41},
    {stSqPause, 42},
    {stSqWait, 43},
    {stSqResult, 44},
    {stSqLastTest, 45},
    {stSqLastWait, 46},
    {stMmCompleteFollowUp, 50},
    {stMmStatusWait, 47},
    {stMmStatus, 49},
    {stMmComplete, 50},
    {stFaceAutoStatus, 51},
    {stFaceWait, 52},
    {stFaceStatus, 54},
    {stRunFace, 55},
    {stRunBox, 56},
    {stRunStatus, 58},
    {stRunWait, 59},
    {stRunPause, 60},
    {stFace, 61},
    {stFaceBox, 62},
    {stMs3Complete, 50},
    {stMs3Companion, 64},
    {stMs3PairSet, 65},
    {stMs3PairWait, 68},
    {stPairStatus, 71},
    {stPairStatusCompanion, 72},
    {stPairResult, 78},
    {stPairResultCompanion, 80},
    {stMs3SetAllWait, 79},
    {stMs3SetAllStatus, 81},
    {stMs3SetAllPause, 82},
    {stMs3TestAllPause, 84},
    {stMs4Complete, 50},
    {stMs4Companion, 86},
    {stMs4PairSet, 87},
    {stMs4PairWait, 90},
    {stMs4SetAllWait, 99},
    {stMs4SetAllStatus, 101},
    {stMs4SetAllPause, 102},
    {stMs4TestAllPause, 104},
    {stSacSet, 105},
    {stSacWait, 106},
    {stSacStatus, 108},
    {stSacPause, 109},
    {stSacLastPause, 110},
    {stSacTestPause, 111},
    {stFastPollModification, 112},
    {stFastPollStatus, 113},
};

// The wait for the device's own Status Reply, by the state whose reply began it.
constexpr StateNumber ipStatusWaits[] = {
    {stSetAutoStatus, 6},
    {stAllSet, 9},
    {stAllAmber, 16},
    {stAllRed, 18},
    {stMmCompleteFollowUp, 48},
    {stMmComplete, 48},
    {stMs3Complete, 48},
    {stMs4Complete, 48},
    {stFaceAutoStatus, 53},
    {stRunFace, 57},
    {stMs3PairSet, 67},
    {stMs4PairSet, 89},
    {stSacSet, 107},
};

} // namespace

// m_ipFrames downcasts frames() to IpBasicModeFrames, which is valid only while frames() returns
// the object the factory below made.
IpModeManager::IpModeManager(CommsDriver *driver)
    : BasicModeManager(driver, ltIP,
                       [](CommsManager &link, Rs485Encoder *encoder) {
                           // The factory handed to the base for its frames object; it makes the IP
                           // kind, which the downcast on m_ipFrames relies on.
                           return std::make_unique<IpBasicModeFrames>(link, encoder);
                       }),
      m_ipFrames(static_cast<IpBasicModeFrames *>(&frames()))
{
}

IpModeManager::~IpModeManager() = default;

uint8_t IpModeManager::handleOf(const std::string &address)
{
    // May add a new address text, which takes the frames object's mutex. Every wrapper here
    // resolves its handles as call arguments or before underLock, so outside the sequencer's lock.
    return m_ipFrames->handleOf(address);
}

// Maps a run state to its IP number. A Status Reply wait is looked up by the state that began it:
// a wait begun from stAllSet reports 9, while stAllSet itself reports 7. A state not in the
// tables, or a wait begun from a state not in ipStatusWaits, is returned as its own value.
uint32_t IpModeManager::ipStateOf(uint32_t state, uint32_t statusWaitFrom)
{
    if (state == stStatusReplyWait) {
        for (const StateNumber &wait : ipStatusWaits) {
            if (wait.state == statusWaitFrom)
                return wait.ip;
        }
        // In this case stStatusReplyWait itself is returned, never a number from ipTwins.
        return state;
    }
    // Ordinary states are looked up here; for example stMmComplete, stMs3Complete, stMs4Complete
    // and stMmCompleteFollowUp all come back as 50.
    for (const StateNumber &twin : ipTwins) {
        if (twin.state == state)
            return twin.ip;
    }
    return state;
}

uint32_t IpModeManager::getState()
{
    uint32_t state = 0;
    // The state and the state that began a wait are read inside one underLock call, so both come
    // from the run at the same point.
    underLock([&state](BasicModeSequencer &sequencer) {
        state = ipStateOf(sequencer.run().m_state, sequencer.run().statusWaitFrom());
    });
    return state;
}

void IpModeManager::onUnsolicitedMessage(const DataPacket &packet)
{
    // The plain IP message begins with its control code.
    if (packet.getLength() == 0 || packet[0] != CF_STATUS_REPLY)
        return;
    // Packets that are empty or whose first byte is not CF_STATUS_REPLY are dropped above. A
    // Status Reply becomes the sequencer's StatusReply event, handled under the same lock as every
    // other sequencer call here.
    underLock([](BasicModeSequencer &sequencer) { sequencer.handle(BasicModeSequence::StatusReply); });
}

// Shared body of setMs3PairText and setMs4PairText, where set is the TwoPartSignSequence member to
// call. The address gets its handle before the companion; then the chosen member runs under the
// sequencer's lock with lanterns passed as false.
void IpModeManager::setPairText(PairText set, const std::string &address, const std::string &companion,
                                const std::string &signType, const std::string &data,
                                const std::string &companionType)
{
    const uint8_t handle = handleOf(address);
    const uint8_t companionHandle = handleOf(companion);
    // Over IP the text of a two-part sign's SET ALL goes without lanterns.
    underLock([&](BasicModeSequencer &sequencer) {
        (sequencer.twoPartSigns().*set)(handle, companionHandle, signType, data, false, companionType);
    });
}

void IpModeManager::sendRequestAllTestResults(const std::string &address)
{
    const uint8_t handle = handleOf(address);
    // The handle is resolved before the lock and captured by value into the lambda.
    underLock([this, handle](BasicModeSequencer &sequencer) {
        // The run is told to expect a reply before the request is sent, and both happen inside one
        // lock.
        sequencer.run().expectReply();
        m_ipFrames->requestAllTestResults(handle);
    });
}

void IpModeManager::sendFlasherSynchronisation(const std::string &address, bool bright)
{
    // The target is stored before the base call encodes and broadcasts, and it stays until the
    // next call stores another; sendLuminance shares the same target.
    m_ipFrames->setBroadcastTarget(address);
    BasicModeManager::sendFlasherSynchronisation(bright);
}

void IpModeManager::sendLuminance(const std::string &address, bool bright, uint8_t level)
{
    m_ipFrames->setBroadcastTarget(address);
    BasicModeManager::sendLuminance(bright, level);
}

// As in every wrapper below, the first use of an address text gives it a new handle, and when 254
// texts are held the table starts again.
void IpModeManager::sendStatusRequest(const std::string &address)
{
    BasicModeManager::sendStatusRequest(handleOf(address));
}

void IpModeManager::sendRequestTestResult(const std::string &address)
{
    BasicModeManager::sendRequestTestResult(handleOf(address));
}

void IpModeManager::sendDeviceModificationRequest(const std::string &address)
{
    BasicModeManager::sendDeviceModificationRequest(handleOf(address));
}

// handleOf(address) and handleOf(companion) are function arguments, so C++ leaves their order
// unspecified; when both texts are new, which one gets the lower handle is not fixed.
void IpModeManager::sendStatusRequestPair(const std::string &address, const std::string &companion)
{
    BasicModeManager::sendStatusRequestPair(handleOf(address), handleOf(companion));
}

void IpModeManager::sendRequestTestResultPair(const std::string &address, const std::string &companion)
{
    BasicModeManager::sendRequestTestResultPair(handleOf(address), handleOf(companion));
}

void IpModeManager::sendSet(const std::string &address, bool red, bool amber, int bright, uint8_t driveCode,
                            bool autoStatus)
{
    BasicModeManager::sendSet(handleOf(address), red, amber, bright, driveCode, autoStatus);
}

// countdown and autoStatus pass through unchanged; only the address becomes a handle.
void IpModeManager::sendSetData(const std::string &address, uint8_t data, bool autoStatus, int countdown)
{
    BasicModeManager::sendSetData(handleOf(address), data, autoStatus, countdown);
}

void IpModeManager::sendTest(const std::string &address, bool red, bool amber, uint8_t driveCode,
                             bool autoResult)
{
    BasicModeManager::sendTest(handleOf(address), red, amber, driveCode, autoResult);
}

void IpModeManager::sendTestCode(const std::string &address, uint8_t code, bool autoResult)
{
    BasicModeManager::sendTestCode(handleOf(address), code, autoResult);
}

void IpModeManager::sendTestStage(const std::string &address, uint8_t stage, bool autoResult)
{
    BasicModeManager::sendTestStage(handleOf(address), stage, autoResult);
}

void IpModeManager::startSetAllAspects(const std::string &address, const std::string &signType)
{
    BasicModeManager::startSetAllAspects(handleOf(address), signType);
}

void IpModeManager::startSetAllSacs(const std::string &address, const std::string &signType)
{
    BasicModeManager::startSetAllSacs(handleOf(address), signType);
}

void IpModeManager::startTestAllAspects(const std::string &address, const std::string &signType)
{
    BasicModeManager::startTestAllAspects(handleOf(address), signType);
}

void IpModeManager::startTestAllSacs(const std::string &address, const std::string &signType)
{
    BasicModeManager::startTestAllSacs(handleOf(address), signType);
}

void IpModeManager::startGetAllStatus(const std::string &address, const std::string &signType)
{
    BasicModeManager::startGetAllStatus(handleOf(address), signType);
}

void IpModeManager::startGetAllStatusSac(const std::string &address, const std::string &signType)
{
    BasicModeManager::startGetAllStatusSac(handleOf(address), signType);
}

void IpModeManager::startGetAllStatusText(const std::string &address, const std::string &signType)
{
    BasicModeManager::startGetAllStatusText(handleOf(address), signType);
}

// vmsProtocol and firstFace pass through unchanged; only the address is turned into a handle.
void IpModeManager::startSetAllFaces(const std::string &address, const std::string &signType, int vmsProtocol,
                                     int firstFace)
{
    BasicModeManager::startSetAllFaces(handleOf(address), signType, vmsProtocol, firstFace);
}

// Both the sign type and the companion's type pass through unchanged, next to the two handles.
void IpModeManager::startGetAllStatusPair(const std::string &address, const std::string &companion,
                                          const std::string &signType, const std::string &companionType)
{
    BasicModeManager::startGetAllStatusPair(handleOf(address), handleOf(companion), signType, companionType);
}

void IpModeManager::startTestSequence(const std::string &address, const std::string &signType, int stageCount)
{
    BasicModeManager::startTestSequence(handleOf(address), signType, stageCount);
}

void IpModeManager::startTestSequencePair(const std::string &address, const std::string &companion,
                                          const std::string &signType, int stageCount,
                                          const std::string &companionType)
{
    BasicModeManager::startTestSequencePair(handleOf(address), handleOf(companion), signType, stageCount,
                                            companionType);
}

// The data is passed on uncut. These frames report sendsWholeMultiMessages, and they cut the text
// only in wholeMultiMessage.
void IpModeManager::sendMultiMessage(const std::string &address, const std::string &signType,
                                     const std::string &data, bool lanterns, bool autoStatus)
{
    BasicModeManager::sendMultiMessage(handleOf(address), signType, data, lanterns, autoStatus);
}

// Both handles come from argument expressions, so, as with sendStatusRequestPair, the order in
// which they are made is not fixed.
void IpModeManager::sendMultiMessageWithAspect(const std::string &address, const std::string &companion,
                                               const std::string &signType, const std::string &companionType,
                                               const std::string &data, bool lanterns, bool red, bool amber,
                                               int bright, uint8_t driveCode, bool autoStatus)
{
    BasicModeManager::sendMultiMessageWithAspect(handleOf(address), handleOf(companion), signType,
                                                 companionType, data, lanterns, red, amber, bright, driveCode,
                                                 autoStatus);
}

void IpModeManager::sendMultiMessageWithSac(const std::string &address, const std::string &companion,
                                            const std::string &signType, const std::string &companionType,
                                            const std::string &data, bool lanterns, uint8_t sac,
                                            bool autoStatus)
{
    BasicModeManager::sendMultiMessageWithSac(handleOf(address), handleOf(companion), signType, companionType,
                                              data, lanterns, sac, autoStatus);
}

void IpModeManager::sendRecallMessage(const std::string &address, const std::string &signType,
                                      uint8_t messageNumber, bool lanterns, bool autoStatus)
{
    BasicModeManager::sendRecallMessage(handleOf(address), signType, messageNumber, lanterns, autoStatus);
}

void IpModeManager::sendRecallMessageWithAspect(const std::string &address, const std::string &companion,
                                                const std::string &signType, const std::string &companionType,
                                                uint8_t messageNumber, bool red, bool amber, int bright,
                                                uint8_t driveCode, bool autoStatus)
{
    BasicModeManager::sendRecallMessageWithAspect(handleOf(address), handleOf(companion), signType,
                                                  companionType, messageNumber, red, amber, bright, driveCode,
                                                  autoStatus);
}

void IpModeManager::sendRecallMessageWithSac(const std::string &address, const std::string &companion,
                                             const std::string &signType, const std::string &companionType,
                                             uint8_t messageNumber, uint8_t sac, bool autoStatus)
{
    BasicModeManager::sendRecallMessageWithSac(handleOf(address), handleOf(companion), signType,
                                               companionType, messageNumber, sac, autoStatus);
}

void IpModeManager::sendTestPicture(const std::string &address, const std::string &signType,
                                    int pictureNumber, bool autoStatus)
{
    BasicModeManager::sendTestPicture(handleOf(address), signType, pictureNumber, autoStatus);
}

// face is already a byte and passes through together with the protocol, brightness and lantern
// choice.
void IpModeManager::sendSetFace(const std::string &address, uint8_t face, const std::string &signType,
                                int vmsProtocol, int bright, bool lanterns, bool autoStatus)
{
    BasicModeManager::sendSetFace(handleOf(address), face, signType, vmsProtocol, bright, lanterns,
                                  autoStatus);
}

// Unlike setMs3PairText, this recall goes through the base.
void IpModeManager::setMs3PairRecall(const std::string &address, const std::string &companion,
                                     const std::string &signType, uint8_t messageNumber,
                                     const std::string &companionType)
{
    BasicModeManager::setMs3PairRecall(handleOf(address), handleOf(companion), signType, messageNumber,
                                       companionType);
}

void IpModeManager::setMs3PairText(const std::string &address, const std::string &companion,
                                   const std::string &signType, const std::string &data,
                                   const std::string &companionType)
{
    // Does not go through the base: setPairText calls the sequencer's two-part sign sequence
    // directly, with lanterns set to false.
    setPairText(&TwoPartSignSequence::setMs3PairText, address, companion, signType, data, companionType);
}

void IpModeManager::setMs4PairTestPicture(const std::string &address, const std::string &companion,
                                          const std::string &signType, int pictureNumber,
                                          const std::string &companionType)
{
    BasicModeManager::setMs4PairTestPicture(handleOf(address), handleOf(companion), signType, pictureNumber,
                                            companionType);
}

void IpModeManager::setMs4PairText(const std::string &address, const std::string &companion,
                                   const std::string &signType, const std::string &data,
                                   const std::string &companionType)
{
    // Same path as setMs3PairText, using the MS4 member.
    setPairText(&TwoPartSignSequence::setMs4PairText, address, companion, signType, data, companionType);
}

void IpModeManager::startFastPollDeviceModification(const std::string &address)
{
    // Only the address becomes a handle; the fast poll run itself belongs to the base.
    BasicModeManager::startFastPollDeviceModification(handleOf(address));
}

void IpModeManager::startFastPollStatus(const std::string &address)
{
    // As with the modification fast poll, the address is turned into a handle first.
    BasicModeManager::startFastPollStatus(handleOf(address));
}
