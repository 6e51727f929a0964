#include "comms/manager/BasicModeManager.h"

#include "comms/link/CommsDriver.h"
#include "comms/codec/Rs485Encoder.h"
#include "comms/manager/VmsProgressRequest.h"
#include "core/settings/Configuration.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/base/Crc.h"
#include "core/threads/Lock.h"
#include "core/settings/Signaller.h"
#include "platform/Trace.h"

#include <algorithm>
#include <climits>

namespace {

// The states of the sequences. Their numbers are those the rest of the system (tests, traces,
// the IP twin's tables) speak of, so they stay plain numbers.
enum : uint32_t {
    stIdle = 0,
    stAbortPending = 1,
    stBroadcast = 2,
    stSetAutoStatus = 3,
    stSetWait = 4,
    stSetStatus = 5,
    stAllSet = 6,
    stAllSetWait = 7,
    stAllStatus = 8,
    stAllPause = 9,
    stAllAmber = 10,
    stAllRed = 11,
    stAllLastPause = 12,
    stAllAmberWait = 13,
    stAllLanternsWait = 14,
    stTestAutoResult = 16,
    stTestWait = 17,
    stTestResult = 18,
    stTaTest = 19,
    stTaWait = 20,
    stTaResult = 21,
    stTaPause = 22,
    stTaAmber = 23,
    stTaRed = 24,
    stTaAmberWait = 25,
    stTaLastWait = 26,
    stGaModification = 27,
    stGaStatus = 28,
    stStageAutoResult = 29,
    stStageWait = 30,
    stStageResult = 31,
    stTxTest = 32,
    stTxModification = 33,
    stTxStatus = 34,
    stTxResult = 35,
    stSqTest = 36,
    stSqPause = 37,
    stSqWait = 38,
    stSqResult = 39,
    stSqLastTest = 40,
    stSqLastWait = 41,
    stMmPartFollowUp = 42,
    stMmCompleteFollowUp = 43,
    stMmStatusWait = 44,
    stMmStatus = 45,
    stMmPart = 46,
    stMmComplete = 47,
    stFaceAutoStatus = 48,
    stFaceWait = 49,
    stFaceStatus = 50,
    stRunFace = 51,
    stRunBox = 52,
    stRunStatus = 53,
    stRunWait = 54,
    stRunPause = 55,
    stFace = 56,
    stFaceBox = 57,
    stMs3Complete = 58,
    stMs3Companion = 59,
    stMs3PairSet = 60,
    stMs3PairWait = 61,
    stPairStatus = 63,
    stPairResult = 70,
    stMs3SetAllWait = 71,
    stMs3SetAllStatus = 72,
    stMs3SetAllPause = 73,
    stMs3TestAllPause = 74,
    stMs4Complete = 75,
    stMs4Companion = 76,
    stMs4PairSet = 77,
    stMs4PairWait = 78,
    stMs4SetAllWait = 86,
    stMs4SetAllStatus = 87,
    stMs4SetAllPause = 88,
    stMs4TestAllPause = 89,
    stSacSet = 90,
    stSacWait = 91,
    stSacStatus = 92,
    stSacPause = 93,
    stSacLastPause = 94,
    stSacTestPause = 95,
    stFastPollModification = 96,
    stFastPollStatus = 97,
};

constexpr int lastFace = 15;
constexpr uint8_t recallStart = 0xF0;
constexpr uint8_t recallNumberBits = 0xC0;
constexpr uint8_t testPictureBits = 0x90;
constexpr char etx = 0x03;
constexpr const char *intelligentIndicatorType = "EMI94xx";

std::string recallData(uint8_t messageNumber)
{
    return std::string{static_cast<char>(recallStart), static_cast<char>(messageNumber | recallNumberBits),
                       '\0', etx};
}

bool typeIs(const std::string &signType, const char *prefix)
{
    return signType.compare(0, 3, prefix) == 0;
}

// Delays come from the settings file; a negative one waits not at all rather than for ever.
uint32_t delayMs(long long ms)
{
    return static_cast<uint32_t>(std::clamp<long long>(ms, 0, UINT32_MAX));
}

} // namespace

BasicModeManager::BasicModeManager(CommsDriver *driver, LinkType linkType)
    : CommsManager(driver, linkType), m_configuration(Configuration::getInstance())
{
}

BasicModeManager::~BasicModeManager() = default;

void BasicModeManager::setDriver(CommsDriver *driver)
{
    Lock lock(m_lock);
    setDriverPointer(driver);
    // The old driver's outstanding exchange will never be answered through the new one.
    m_replyOutstanding = false;
}

uint32_t BasicModeManager::getState()
{
    Lock lock(m_lock);
    return m_state;
}

// ---- Common steps -----------------------------------------------------------------------------

void BasicModeManager::sendFrame()
{
    m_replyOutstanding = m_driver != nullptr;
    sendPacket(true);
}

void BasicModeManager::requestStatus(uint8_t address)
{
    getEncoder()->encodeStatusRequest(address);
    sendFrame();
}

void BasicModeManager::requestTestResult(uint8_t address)
{
    getEncoder()->encodeRequestTestResult(address);
    sendFrame();
}

void BasicModeManager::requestDeviceModification(uint8_t address)
{
    getEncoder()->encodeDeviceModificationRequest(address);
    sendFrame();
}

void BasicModeManager::sendTestStageFrame(uint8_t stage)
{
    getEncoder()->encodeTestStage(m_address, stage);
    sendFrame();
}

void BasicModeManager::pause(int ms)
{
    if (isAutoStep())
        wait(ms);
    else
        Signaller::getInstance()->requestManualAdvance();
}

void BasicModeManager::wait(int ms)
{
    if (m_driver)
        m_driver->startTimer(delayMs(ms));
}

void BasicModeManager::stopTimer()
{
    if (m_driver)
        m_driver->stopTimer();
}

void BasicModeManager::complete()
{
    Signaller::getInstance()->signalSequenceComplete();
}

void BasicModeManager::aborted()
{
    // A flag left over from an aborted run would steer the next, unrelated message into a face run
    // or the companion's SET ALL ASPECTS.
    clearRunFlags();
    m_singleFace = false;
    Signaller::getInstance()->signalSequenceAborted();
}

void BasicModeManager::endAborted()
{
    stopTimer();
    m_state = stIdle;
    aborted();
}

void BasicModeManager::clearRunFlags()
{
    m_vmsRun = false;
    m_ms3Pair = false;
    m_ms4Pair = false;
}

bool BasicModeManager::isMs3() const
{
    return typeIs(m_signType, "MS3");
}
bool BasicModeManager::isMs4() const
{
    return typeIs(m_signType, "MS4");
}
bool BasicModeManager::isEms() const
{
    return typeIs(m_signType, "EMS");
}
bool BasicModeManager::isVms() const
{
    return typeIs(m_signType, "VMS");
}

bool BasicModeManager::isIntelligentIndicator() const
{
    return ConfigurationManager::getInstance()->findIntelligentIndicator(m_signType) != nullptr;
}

bool BasicModeManager::isKnownMatrixIndicator() const
{
    return ConfigurationManager::getInstance()->findMatrixIndicator(m_signType) != nullptr;
}

bool BasicModeManager::isCompanionIntelligent() const
{
    return m_companionType == intelligentIndicatorType;
}

void BasicModeManager::takeTypeLanterns()
{
    if (auto type = ConfigurationManager::getInstance()->findMatrixIndicator(m_signType)) {
        m_typeHasAmber = type->hasAmberLanterns();
        m_typeHasRed = type->hasRedLanterns();
    }
}

// ---- Single requests --------------------------------------------------------------------------

void BasicModeManager::sendStatusRequest(uint8_t address)
{
    Lock lock(m_lock);
    requestStatus(address);
}

void BasicModeManager::sendRequestTestResult(uint8_t address)
{
    Lock lock(m_lock);
    requestTestResult(address);
}

void BasicModeManager::sendDeviceModificationRequest(uint8_t address)
{
    Lock lock(m_lock);
    requestDeviceModification(address);
}

void BasicModeManager::sendStatusRequestPair(uint8_t address, uint8_t companion)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_state = stPairStatus;
    requestStatus(address);
}

void BasicModeManager::sendRequestTestResultPair(uint8_t address, uint8_t companion)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_state = stPairResult;
    requestTestResult(address);
}

void BasicModeManager::sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode,
                               bool autoStatus)
{
    Lock lock(m_lock);
    m_countdown = 0;
    if (autoStatus) {
        m_address = address;
        m_state = stSetAutoStatus;
    }
    getEncoder()->encodeSet(address, red, amber, bright, driveCode);
    sendFrame();
    platform::tracef("Drive Code: %d", driveCode);
}

void BasicModeManager::sendSetData(uint8_t address, uint8_t data, bool autoStatus, int countdown)
{
    Lock lock(m_lock);
    m_countdown = countdown;
    if (autoStatus) {
        m_address = address;
        m_state = stSetAutoStatus;
    }
    getEncoder()->encodeSetData(address, data);
    sendFrame();
}

void BasicModeManager::sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode, bool autoResult)
{
    Lock lock(m_lock);
    if (autoResult) {
        m_address = address;
        m_state = stTestAutoResult;
    }
    // The lanterns are tested with drive code 0 only.
    const bool lanternsToo = driveCode == 0;
    getEncoder()->encodeTest(address, red && lanternsToo, amber && lanternsToo, driveCode);
    sendFrame();
}

void BasicModeManager::sendTestCode(uint8_t address, uint8_t code, bool autoResult)
{
    Lock lock(m_lock);
    if (autoResult) {
        m_address = address;
        m_state = stTestAutoResult;
    }
    getEncoder()->encodeTestCode(address, code);
    sendFrame();
}

void BasicModeManager::sendTestStage(uint8_t address, uint8_t stage, bool autoResult)
{
    Lock lock(m_lock);
    if (autoResult) {
        m_address = address;
        m_state = stStageAutoResult;
    }
    getEncoder()->encodeTestStage(address, stage);
    sendFrame();
}

void BasicModeManager::sendFlasherSynchronisation(bool bright)
{
    Lock lock(m_lock);
    m_state = stBroadcast;
    getEncoder()->encodeFlasherSynchronisation(bright ? 1 : 0);
    sendBroadcast();
}

void BasicModeManager::sendLuminance(bool bright, uint8_t level)
{
    Lock lock(m_lock);
    m_state = stBroadcast;
    getEncoder()->encodeLuminance(bright ? 1 : 0, level);
    sendBroadcast();
}

void BasicModeManager::startFastPollDeviceModification(uint8_t address)
{
    Lock lock(m_lock);
    m_address = address;
    m_state = stFastPollModification;
    requestDeviceModification(address);
}

void BasicModeManager::startFastPollStatus(uint8_t address)
{
    Lock lock(m_lock);
    m_address = address;
    m_state = stFastPollStatus;
    requestStatus(address);
}

// ---- SET ALL ASPECTS, TEST ALL ASPECTS & LANTERNS, GET ALL STATUS of matrix indicators -----------

int BasicModeManager::statusWaitMs() const
{
    // The status delay plus the count-down, bounded so a bad setting cannot wrap the wait.
    return static_cast<int>(
        std::clamp<long long>(m_configuration->getStatusReplyDelay() + 1000LL * m_countdown, 0, INT_MAX));
}

std::shared_ptr<AspectDriveCode> BasicModeManager::findNextDriveCode()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    auto type = catalogue->findMatrixIndicator(m_signType);
    if (!type)
        return nullptr;
    m_indicatorId = type->getId();
    // Every entry, the last one included, is visited.
    const int count = catalogue->getAspectDriveCodeCount();
    while (m_driveCodeCursor < count) {
        auto entry = catalogue->getAspectDriveCode(m_driveCodeCursor);
        ++m_driveCodeCursor;
        if (entry && entry->getIndicatorId() == m_indicatorId)
            return entry;
    }
    return nullptr;
}

bool BasicModeManager::beginDriveCodeWalk(uint8_t address, const std::string &signType, uint32_t state)
{
    m_signType = signType;
    m_address = address;
    m_driveCode = 0;
    m_red = false;
    m_amber = false;
    takeTypeLanterns();
    m_driveCodeCursor = -1;
    m_state = state;
    auto entry = findNextDriveCode();
    if (!entry) {
        // Nothing to set or test: the run would wait for ever for a step that never comes.
        endAborted();
        return false;
    }
    m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
    if (m_driveCode == 0 || m_driveCode == 1) {
        m_amber = entry->getAmberLanterns();
        m_red = entry->getRedLanterns();
    }
    return true;
}

void BasicModeManager::startSetAllAspects(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_bright = 0;
    if (beginDriveCodeWalk(address, signType, stAllSet))
        sendSet(m_address, m_red, m_amber, m_bright, m_driveCode, false);
}

void BasicModeManager::prepareSetAllAspectsStep()
{
    m_amber = false;
    m_red = false;
    if (m_state == stAllStatus) {
        auto entry = findNextDriveCode();
        if (entry) {
            m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
            m_amber = entry->getAmberLanterns();
            m_red = entry->getRedLanterns();
            m_state = stAllPause;
        }
        const bool amberAspect = entry && entry->getDriveCode() == 0 && entry->getAmberLanterns();
        if ((!entry || amberAspect) && m_typeHasAmber) {
            m_amber = true;
            m_red = false;
            m_driveCode = 0;
            m_state = stAllAmber;
        } else if (!entry) {
            // Out of drive codes without amber lanterns: no step would follow.
            endAborted();
            return;
        }
    } else if (m_state == stAllRed) {
        m_amber = false;
        m_red = true;
        m_driveCode = 0;
        if (m_bright == 0)
            m_driveCodeCursor = 0;
    } else if (m_state == stAllLanternsWait) {
        m_ms3Pair = false;
        m_ms4Pair = false;
        m_state = stAllLastPause;
    }
    pause(m_configuration->getSetAllAspectsInterDelay());
}

void BasicModeManager::startTestAllAspects(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    if (beginDriveCodeWalk(address, signType, stTaTest))
        sendTest(m_address, m_red, m_amber, m_driveCode, false);
}

void BasicModeManager::startGetAllStatus(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_driveCode = 0;
    m_red = false;
    m_amber = false;
    takeTypeLanterns();
    m_driveCodeCursor = -1;
    m_state = stGaModification;
    requestDeviceModification(m_address);
}

void BasicModeManager::prepareTestAllAspectsStep()
{
    m_amber = false;
    m_red = false;
    if (m_state == stTaResult || m_state == stGaStatus) {
        auto entry = findNextDriveCode();
        if (entry) {
            m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
            m_state = stTaPause;
        }
        const bool amberAspect = entry && entry->getDriveCode() == 0 && entry->getAmberLanterns();
        if (!entry || amberAspect) {
            if (m_typeHasAmber) {
                m_amber = true;
                m_red = false;
                m_driveCode = 0;
                m_state = stTaAmber;
            } else if (m_typeHasRed) {
                m_amber = false;
                m_red = true;
                m_driveCode = 0;
                m_state = stTaRed;
            } else if (!entry) {
                // Out of drive codes and no lanterns to test: no step would follow.
                endAborted();
                return;
            }
        }
    } else if (m_state == stTaRed) {
        m_amber = false;
        m_red = true;
        m_driveCode = 0;
    } else if (m_state == stGaModification) {
        m_state = stGaStatus;
    }
    pause(m_configuration->getEMITestSequenceDelay());
}

void BasicModeManager::nextTestStep()
{
    if (isIntelligentIndicator()) {
        if (nextTestSac())
            pause(m_configuration->getEMITestSequenceDelay());
        else
            endAborted();
    } else if (isKnownMatrixIndicator()) {
        prepareTestAllAspectsStep();
    } else {
        // Neither kind of indicator: there is nothing to walk.
        endAborted();
    }
}

// ---- Intelligent indicators -------------------------------------------------------------------

void BasicModeManager::startSetAllSacs(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_sacIndex = 0;
    m_sac = 1;
    m_red = false;
    m_amber = false;
    m_countdown = 0;
    sendSetData(m_address, m_sac, false, 0);
    m_sacIndex = 1;
    m_state = stSacSet;
}

bool BasicModeManager::nextSetSac()
{
    if (!isIntelligentIndicator())
        return false;
    m_countdown = 0;
    auto combination = ConfigurationManager::getInstance()->getAspectLanCombination(m_sacIndex);
    if (!combination)
        return false;
    m_sac = static_cast<uint8_t>(combination->getCode());
    m_amber = combination->getAmberLanterns();
    m_red = combination->getRedLanterns();
    ++m_sacIndex;
    return true;
}

void BasicModeManager::startTestAllSacs(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_sac = 1;
    m_red = false;
    m_amber = false;
    m_sacIndex = 0;
    sendTestCode(m_address, m_sac, false);
    m_sacIndex = 1;
    m_state = stTaTest;
}

void BasicModeManager::startGetAllStatusSac(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_sac = 1;
    m_red = false;
    m_amber = false;
    m_sacIndex = 0;
    requestDeviceModification(m_address);
    m_state = stGaModification;
}

bool BasicModeManager::nextTestSac()
{
    if (m_state == stGaModification) {
        m_state = stGaStatus;
        return true;
    }
    if (!isIntelligentIndicator() || m_sac == 0)
        return false;
    m_state = stSacTestPause;
    auto combination = ConfigurationManager::getInstance()->getAspectLanCombination(m_sacIndex);
    if (combination) {
        m_sac = static_cast<uint8_t>(combination->getCode());
        ++m_sacIndex;
    } else {
        m_sac = 0;
    }
    return true;
}

// ---- Message signs: GET ALL STATUS and the staged TEST ----------------------------------------

void BasicModeManager::startGetAllStatusText(uint8_t address, const std::string &signType)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_driveCode = 0;
    m_red = false;
    m_amber = false;
    m_state = stTxModification;
    requestDeviceModification(m_address);
}

void BasicModeManager::startGetAllStatusPair(uint8_t address, uint8_t companion, const std::string &signType,
                                             const std::string &companionType)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms3Pair = true;
    m_ms4Pair = true;
    startGetAllStatusText(address, signType);
}

void BasicModeManager::startTestSequence(uint8_t address, const std::string &signType, int stageCount)
{
    Lock lock(m_lock);
    m_signType = signType;
    m_address = address;
    m_driveCode = 0;
    m_red = false;
    m_amber = false;
    m_stage = 0;
    m_lastStage = stageCount - 1;
    m_ms3Pair = false;
    m_ms4Pair = false;
    m_state = stSqTest;
    sendTestStageFrame(2);
}

void BasicModeManager::startTestSequencePair(uint8_t address, uint8_t companion, const std::string &signType,
                                             int stageCount, const std::string &companionType)
{
    Lock lock(m_lock);
    startTestSequence(address, signType, stageCount);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms3Pair = true;
    m_ms4Pair = true;
}

void BasicModeManager::textRunEnd()
{
    if (m_vmsRun) {
        VmsProgressRequest::show(m_configuration->getVMSStatusReplyDelay());
        m_state = stRunBox;
    } else if (m_singleFace) {
        VmsProgressRequest::show(m_configuration->getVMSStatusReplyDelay());
        m_singleFace = false;
        m_state = stFaceBox;
    } else if (isMs3() && m_ms3Pair) {
        if (isAutoStep()) {
            startCompanionTestAll();
        } else {
            m_state = stMs3TestAllPause;
            Signaller::getInstance()->requestManualAdvance();
        }
    } else if (isMs4() && m_ms4Pair) {
        if (isAutoStep()) {
            startCompanionTestAll();
        } else {
            m_state = stMs4TestAllPause;
            Signaller::getInstance()->requestManualAdvance();
        }
    } else {
        m_state = stIdle;
        complete();
    }
}

void BasicModeManager::startCompanionTestAll()
{
    if (isCompanionIntelligent())
        startTestAllSacs(m_companionAddress, m_companionType);
    else
        startTestAllAspects(m_companionAddress, m_companionType);
}

void BasicModeManager::startCompanionSetAll()
{
    if (isCompanionIntelligent())
        startSetAllSacs(m_companionAddress, m_companionType);
    else
        startSetAllAspects(m_companionAddress, m_companionType);
}

// ---- Multi-messages ---------------------------------------------------------------------------

namespace {
// Byte n (1-based) of the message data; 0 past its end.
uint8_t dataByte(const std::string &data, int position)
{
    return position >= 1 && static_cast<size_t>(position) <= data.size()
               ? static_cast<uint8_t>(data[static_cast<size_t>(position - 1)])
               : 0;
}
} // namespace

void BasicModeManager::beginMultiMessage(uint8_t address, const std::string &signType,
                                         const std::string &data, bool lanterns, bool autoStatus)
{
    m_signType = signType;
    m_address = address;
    m_messageData = data;
    m_lanterns = lanterns;
    m_autoStatus = autoStatus;
    m_messagePos = 1;
    getEncoder()->encodeMultiMessagePart(m_address, dataByte(m_messageData, 1), dataByte(m_messageData, 2));
    m_state = autoStatus ? stMmPartFollowUp : stMmPart;
    sendFrame();
    m_messagePos = 3;
}

void BasicModeManager::sendMultiMessage(uint8_t address, const std::string &signType, const std::string &data,
                                        bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void BasicModeManager::sendMultiMessageWithAspect(uint8_t address, uint8_t companion,
                                                  const std::string &signType,
                                                  const std::string &companionType, const std::string &data,
                                                  bool lanterns, bool red, bool amber, int bright,
                                                  uint8_t driveCode, bool autoStatus)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_red = red;
    m_amber = amber;
    m_bright = bright;
    m_driveCode = driveCode;
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void BasicModeManager::sendMultiMessageWithSac(uint8_t address, uint8_t companion,
                                               const std::string &signType, const std::string &companionType,
                                               const std::string &data, bool lanterns, uint8_t sac,
                                               bool autoStatus)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_sac = sac;
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void BasicModeManager::sendRecallMessage(uint8_t address, const std::string &signType, uint8_t messageNumber,
                                         bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    beginMultiMessage(address, signType, recallData(messageNumber), lanterns, autoStatus);
}

void BasicModeManager::sendRecallMessageWithAspect(uint8_t address, uint8_t companion,
                                                   const std::string &signType,
                                                   const std::string &companionType, uint8_t messageNumber,
                                                   bool red, bool amber, int bright, uint8_t driveCode,
                                                   bool autoStatus)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_red = red;
    m_amber = amber;
    m_bright = bright;
    m_driveCode = driveCode;
    beginMultiMessage(address, signType, recallData(messageNumber), red || amber, autoStatus);
}

void BasicModeManager::sendRecallMessageWithSac(uint8_t address, uint8_t companion,
                                                const std::string &signType, const std::string &companionType,
                                                uint8_t messageNumber, uint8_t sac, bool autoStatus)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_sac = sac;
    m_red = false;
    m_amber = false;
    m_sacIndex = 0;
    beginMultiMessage(address, signType, recallData(messageNumber), m_lanterns, autoStatus);
}

void BasicModeManager::sendTestPicture(uint8_t address, const std::string &signType, int pictureNumber,
                                       bool autoStatus)
{
    Lock lock(m_lock);
    const std::string data{static_cast<char>(static_cast<uint8_t>(pictureNumber - 1) | testPictureBits), etx};
    beginMultiMessage(address, signType, data, false, autoStatus);
}

void BasicModeManager::setMs3PairRecall(uint8_t address, uint8_t companion, const std::string &signType,
                                        uint8_t messageNumber, const std::string &companionType)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms3Pair = true;
    beginMultiMessage(address, signType, recallData(messageNumber), false, false);
}

void BasicModeManager::setMs3PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                      const std::string &data, const std::string &companionType)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms3Pair = true;
    beginMultiMessage(address, signType, data, m_lanterns, false);
}

void BasicModeManager::setMs4PairTestPicture(uint8_t address, uint8_t companion, const std::string &signType,
                                             int pictureNumber, const std::string &companionType)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms4Pair = true;
    const std::string data{static_cast<char>(static_cast<uint8_t>(pictureNumber - 1) | testPictureBits), etx};
    beginMultiMessage(address, signType, data, false, false);
}

void BasicModeManager::setMs4PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                      const std::string &data, const std::string &companionType)
{
    Lock lock(m_lock);
    m_companionAddress = companion;
    m_companionType = companionType;
    m_ms4Pair = true;
    beginMultiMessage(address, signType, data, m_lanterns, false);
}

void BasicModeManager::restartMultiMessageIfAsked()
{
    // The driver answered a lost part with the restart frame: the sign has dropped what it had, so
    // the message starts again from its first part.
    if (m_driver && m_driver->isMultiMessageRestart()) {
        m_messagePos = 1;
        m_driver->clearMultiMessageRestart();
    }
}

void BasicModeManager::sendNextMultiMessagePart(bool followUp)
{
    const int length = static_cast<int>(std::min<size_t>(m_messageData.size(), INT_MAX));
    if (m_messagePos < length) {
        getEncoder()->encodeMultiMessagePart(m_address, dataByte(m_messageData, m_messagePos),
                                             dataByte(m_messageData, m_messagePos + 1));
        m_messagePos += 2;
    } else {
        const uint16_t crc = calculateCrc12(m_messageData.data(), length);
        if (!followUp)
            m_state = stMmComplete;
        else if (isMs3())
            m_state = stMs3Complete;
        else if (isMs4())
            m_state = stMs4Complete;
        else
            // VMS and EMS ask the status after the Complete; any other type ends with its
            // acknowledgement instead of sending the Complete again and again.
            m_state = stMmCompleteFollowUp;
        getEncoder()->encodeMultiMessageEnd(m_address, m_lanterns, crc);
    }
    sendFrame();
}

void BasicModeManager::messageRunEnd()
{
    if (m_vmsRun) {
        VmsProgressRequest::show(m_configuration->getVMSStatusReplyDelay());
        m_state = stRunBox;
    } else if (m_singleFace) {
        VmsProgressRequest::show(m_configuration->getVMSStatusReplyDelay());
        m_singleFace = false;
        m_state = stFaceBox;
    } else if (isMs3()) {
        if (!m_ms3Pair) {
            m_state = stMs3Companion;
            setCompanion();
        } else if (isAutoStep()) {
            wait(m_configuration->getStatusReplyDelay());
            m_state = stMs3SetAllWait;
        } else {
            m_state = stMs3SetAllPause;
            Signaller::getInstance()->requestManualAdvance();
        }
    } else if (isMs4()) {
        if (!m_ms4Pair) {
            m_state = stMs4Companion;
            setCompanion();
        } else if (isAutoStep()) {
            wait(m_configuration->getStatusReplyDelay());
            m_state = stMs4SetAllWait;
        } else {
            m_state = stMs4SetAllPause;
            Signaller::getInstance()->requestManualAdvance();
        }
    } else {
        m_ms3Pair = false;
        m_ms4Pair = false;
        m_state = stIdle;
        complete();
    }
}

void BasicModeManager::setCompanion()
{
    if (isCompanionIntelligent())
        sendSetData(m_companionAddress, m_sac, false, 0);
    else
        sendSet(m_companionAddress, m_red, m_amber, m_bright, m_driveCode, false);
}

// ---- VMS faces --------------------------------------------------------------------------------

void BasicModeManager::sendSetFace(uint8_t address, uint8_t face, const std::string &signType,
                                   int vmsProtocol, int bright, bool lanterns, bool autoStatus)
{
    Lock lock(m_lock);
    m_signType = signType;
    switch (vmsProtocol) {
    case 0:
    case 2:
        if (autoStatus) {
            m_address = address;
            m_state = stFaceAutoStatus;
        } else {
            m_state = stFace;
        }
        getEncoder()->encodeSetFace(address, face, bright, lanterns);
        sendFrame();
        break;
    case 1:
        m_singleFace = true;
        beginMultiMessage(address, m_signType, recallData(face), lanterns, autoStatus);
        break;
    default:
        // A protocol the sign type does not have: nothing can be sent, so nothing would end.
        m_vmsRun = false;
        endAborted();
        break;
    }
}

void BasicModeManager::startSetAllFaces(uint8_t address, const std::string &signType, int vmsProtocol,
                                        int firstFace)
{
    Lock lock(m_lock);
    m_vmsRun = true;
    m_signType = signType;
    m_face = firstFace;
    m_vmsProtocol = vmsProtocol;
    m_address = address;
    m_bright = 0;
    if (m_face > lastFace) {
        m_vmsRun = false;
        sendSetFace(m_address, 0, m_signType, m_vmsProtocol, 0, false, true);
    } else {
        sendSetFace(m_address, static_cast<uint8_t>(m_face), m_signType, m_vmsProtocol, 0, false, false);
        if (m_vmsRun && m_vmsProtocol != 1)
            m_state = stRunFace;
    }
}

void BasicModeManager::faceDone()
{
    ++m_face;
    if (isAutoStep()) {
        m_state = stRunWait;
        wait(m_configuration->getSetAllAspectsInterDelay());
    } else {
        m_state = stRunPause;
        Signaller::getInstance()->requestManualAdvance();
    }
}

// ---- Events -----------------------------------------------------------------------------------

void BasicModeManager::handle(Event event)
{
    const bool reply = event == Event::Reply;
    const bool timer = event == Event::Timer;
    const bool timerOrStep = timer || event == Event::Step;
    Configuration &settings = *m_configuration;

    switch (m_state) {
    case stIdle:
        if (reply || timer)
            complete();
        break;
    case stAbortPending:
        if (reply || timer) {
            m_state = stIdle;
            aborted();
        }
        break;

    // Set with auto status, Test with auto result.
    case stSetAutoStatus:
        if (reply) {
            wait(statusWaitMs());
            m_state = stSetWait;
        }
        break;
    case stSetWait:
        if (timer) {
            m_state = stSetStatus;
            requestStatus(m_address);
        }
        break;
    case stSetStatus:
    case stTestResult:
        if (reply) {
            m_ms3Pair = false;
            m_ms4Pair = false;
            m_state = stIdle;
            complete();
        }
        break;
    case stTestAutoResult:
        if (reply) {
            wait(settings.getRequestTestResultsDelay());
            m_state = stTestWait;
        }
        break;
    case stTestWait:
        if (timer) {
            m_state = stTestResult;
            requestTestResult(m_address);
        }
        break;
    case stStageAutoResult:
        if (reply) {
            wait(settings.getRequestTestResultsDelay());
            m_state = stStageWait;
        }
        break;
    case stStageWait:
        if (timer) {
            m_state = stStageResult;
            requestTestResult(m_address);
        }
        break;
    case stStageResult:
        if (reply) {
            m_state = stIdle;
            complete();
        }
        break;

    // Fast poll.
    case stFastPollModification:
        if (reply)
            wait(settings.getFastPollInterDelay());
        else if (timer)
            requestDeviceModification(m_address);
        break;
    case stFastPollStatus:
        if (reply)
            wait(settings.getFastPollInterDelay());
        else if (timer)
            requestStatus(m_address);
        break;

    // SET ALL ASPECTS of a matrix indicator.
    case stAllSet:
        if (reply) {
            wait(settings.getStatusReplyDelay());
            m_state = stAllSetWait;
        }
        break;
    case stAllSetWait:
        if (timer) {
            m_state = stAllStatus;
            requestStatus(m_address);
        }
        break;
    case stAllStatus:
        if (reply)
            prepareSetAllAspectsStep();
        break;
    case stAllPause:
        if (timerOrStep) {
            m_state = stAllSet;
            sendSet(m_address, m_red, m_amber, m_bright, m_driveCode, false);
        }
        break;
    case stAllAmber:
    case stAllRed:
        if (timerOrStep) {
            sendSet(m_address, m_red, m_amber, m_bright, m_driveCode, false);
        } else if (reply) {
            wait(settings.getStatusReplyDelay());
            m_state = m_state == stAllAmber && m_typeHasRed ? stAllAmberWait : stAllLanternsWait;
        }
        break;
    case stAllLastPause:
        if (timerOrStep)
            sendSet(m_address, false, false, 1, 0, true);
        break;
    case stAllAmberWait:
        if (timer) {
            requestStatus(m_address);
        } else if (reply) {
            m_state = stAllRed;
            prepareSetAllAspectsStep();
        }
        break;
    case stAllLanternsWait:
        if (timer) {
            requestStatus(m_address);
        } else if (reply) {
            if (m_bright == 0) {
                // The bright pass walks the drive codes again.
                m_bright = 1;
                m_driveCode = 0;
                m_driveCodeCursor = 0;
                m_state = stAllStatus;
            }
            prepareSetAllAspectsStep();
        }
        break;

    // TEST ALL ASPECTS & LANTERNS, GET ALL STATUS & TEST RESULTS of an indicator.
    case stTaTest:
        if (reply) {
            wait(settings.getRequestTestResultsDelay());
            m_state = stTaWait;
        }
        break;
    case stTaWait:
        if (timer) {
            m_state = stTaResult;
            requestTestResult(m_address);
        }
        break;
    case stTaResult:
    case stGaModification:
        if (reply)
            nextTestStep();
        break;
    case stGaStatus:
        if (timerOrStep)
            requestStatus(m_address);
        else if (reply)
            nextTestStep();
        break;
    case stTaPause:
        if (timerOrStep) {
            m_state = stTaTest;
            sendTest(m_address, m_red, m_amber, m_driveCode, false);
        }
        break;
    case stTaAmber:
    case stTaRed:
        if (timerOrStep) {
            sendTest(m_address, m_red, m_amber, m_driveCode, false);
        } else if (reply) {
            wait(settings.getRequestTestResultsDelay());
            m_state = m_state == stTaAmber && m_typeHasRed ? stTaAmberWait : stTaLastWait;
        }
        break;
    case stTaAmberWait:
        if (timer) {
            requestTestResult(m_address);
        } else if (reply) {
            m_state = stTaRed;
            prepareTestAllAspectsStep();
        }
        break;
    case stTaLastWait:
        if (timer)
            requestTestResult(m_address);
        else if (reply)
            messageRunEnd();
        break;

    // Intelligent indicators.
    case stSacSet:
        if (reply) {
            wait(statusWaitMs());
            m_state = stSacWait;
        }
        break;
    case stSacWait:
        if (timer) {
            m_state = stSacStatus;
            requestStatus(m_address);
        }
        break;
    case stSacStatus:
        if (reply) {
            m_state = nextSetSac() ? stSacPause : stSacLastPause;
            pause(settings.getSetAllAspectsInterDelay());
        }
        break;
    case stSacPause:
        if (timerOrStep) {
            m_state = stSacSet;
            sendSetData(m_address, m_sac, false, m_countdown);
        }
        break;
    case stSacLastPause:
        if (timerOrStep)
            sendSetData(m_address, 1, true, 0);
        break;
    case stSacTestPause:
        if (timerOrStep) {
            m_state = m_sac != 0 ? stTaTest : stTestAutoResult;
            sendTestCode(m_address, m_sac, false);
        }
        break;

    // Message signs: GET ALL STATUS and the staged TEST.
    case stTxModification:
        if (reply) {
            pause(settings.getRequestTestResultsDelay());
        } else if (timerOrStep) {
            requestStatus(m_address);
            m_state = stTxStatus;
        }
        break;
    case stTxStatus:
        if (reply) {
            pause(settings.getRequestTestResultsDelay());
        } else if (timerOrStep) {
            sendTestStageFrame(0);
            m_state = stTxTest;
        }
        break;
    case stTxTest:
        if (reply) {
            pause(settings.getRequestTestResultsDelay());
        } else if (timerOrStep) {
            requestTestResult(m_address);
            m_state = stTxResult;
        }
        break;
    case stTxResult:
        if (reply)
            textRunEnd();
        break;
    case stSqTest:
        if (reply) {
            m_state = stSqWait;
            wait(settings.getRequestTestResultsDelay());
        }
        break;
    case stSqWait:
        if (timerOrStep) {
            m_state = stSqResult;
            requestTestResult(m_address);
        }
        break;
    case stSqResult:
        if (reply) {
            m_state = stSqPause;
            pause(settings.getEMSTestSequenceDelay());
        }
        break;
    case stSqPause:
        if (timerOrStep) {
            if (m_stage < m_lastStage) {
                m_state = stSqTest;
                sendTestStageFrame(3);
                ++m_stage;
            } else {
                m_state = stSqLastTest;
                sendTestStageFrame(1);
            }
        }
        break;
    case stSqLastTest:
        if (reply) {
            m_state = stSqLastWait;
            wait(settings.getRequestTestResultsDelay());
        }
        break;
    case stSqLastWait:
        if (timerOrStep)
            requestTestResult(m_address);
        else if (reply)
            textRunEnd();
        break;

    // Multi-messages.
    case stMmPartFollowUp:
        if (reply) {
            restartMultiMessageIfAsked();
            sendNextMultiMessagePart(true);
        }
        break;
    case stMmPart:
        if (reply) {
            restartMultiMessageIfAsked();
            sendNextMultiMessagePart(false);
        }
        break;
    case stMmCompleteFollowUp:
        if (reply) {
            if (m_vmsRun || m_singleFace) {
                wait(settings.getVMSStatusReplyDelay());
                VmsProgressRequest::show(settings.getVMSStatusReplyDelay());
                if (!m_vmsRun)
                    m_singleFace = false;
                m_state = stMmStatusWait;
            } else if (isEms() || isMs3() || isMs4()) {
                wait(settings.getStatusReplyDelay());
                m_state = stMmStatusWait;
            } else {
                m_state = stIdle;
                complete();
            }
        }
        break;
    case stMmStatusWait:
        if (timer) {
            m_state = stMmStatus;
            requestStatus(m_address);
        }
        break;
    case stMmStatus:
    case stFaceStatus:
    case stMs3Companion:
    case stMs4Companion:
        if (reply) {
            m_state = stIdle;
            complete();
        }
        break;
    case stMmComplete:
        if (reply)
            messageRunEnd();
        break;

    // Two-part signs.
    case stMs3Complete:
    case stMs4Complete:
        if (reply) {
            m_state = m_state == stMs3Complete ? stMs3PairSet : stMs4PairSet;
            setCompanion();
        }
        break;
    case stMs3PairSet:
    case stMs4PairSet:
        if (reply) {
            wait(settings.getStatusReplyDelay());
            m_state = m_state == stMs3PairSet ? stMs3PairWait : stMs4PairWait;
        }
        break;
    case stMs3PairWait:
    case stMs4PairWait:
        if (timer)
            sendStatusRequestPair(m_address, m_companionAddress);
        break;
    case stPairStatus:
        if (reply) {
            // The companion's reply then arrives in state 0 and posts complete once more.
            requestStatus(m_companionAddress);
            m_state = stIdle;
            complete();
        }
        break;
    case stPairResult:
        if (reply) {
            requestTestResult(m_companionAddress);
            m_state = stIdle;
            complete();
        }
        break;
    case stMs3SetAllWait:
    case stMs4SetAllWait:
        if (timer) {
            m_state = m_state == stMs3SetAllWait ? stMs3SetAllStatus : stMs4SetAllStatus;
            requestStatus(m_address);
        }
        break;
    case stMs3SetAllStatus:
    case stMs4SetAllStatus:
        if (reply)
            startCompanionSetAll();
        break;
    case stMs3SetAllPause:
    case stMs4SetAllPause:
        if (event == Event::Step)
            startCompanionSetAll();
        break;
    case stMs3TestAllPause:
    case stMs4TestAllPause:
        if (event == Event::Step)
            startCompanionTestAll();
        break;

    // VMS faces.
    case stFaceAutoStatus:
        if (reply) {
            wait(settings.getVMSStatusReplyDelay());
            VmsProgressRequest::show(settings.getVMSStatusReplyDelay());
            m_state = stFaceWait;
        }
        break;
    case stFaceWait:
        if (timer) {
            VmsProgressRequest::close();
            m_state = stFaceStatus;
            requestStatus(m_address);
        }
        break;
    case stFace:
        if (reply) {
            VmsProgressRequest::show(settings.getVMSStatusReplyDelay());
            m_state = stFaceBox;
        }
        break;
    case stFaceBox:
        if (event == Event::BoxDone) {
            m_state = stIdle;
            complete();
        }
        break;
    case stRunFace:
        if (reply) {
            VmsProgressRequest::show(settings.getVMSStatusReplyDelay());
            m_state = stRunBox;
        }
        break;
    case stRunBox:
        if (event == Event::BoxDone) {
            m_state = stRunStatus;
            requestStatus(m_address);
        }
        break;
    case stRunStatus:
        if (reply)
            faceDone();
        break;
    case stRunWait:
    case stRunPause:
        if (m_state == stRunWait ? timer : event == Event::Step) {
            m_state = stRunFace;
            startSetAllFaces(m_address, m_signType, m_vmsProtocol, m_face);
        }
        break;
    default:
        break;
    }
}

void BasicModeManager::onReplyReceived(const DataPacket &)
{
    Lock lock(m_lock);
    m_replyOutstanding = false;
    handle(Event::Reply);
}

void BasicModeManager::onTimerExpired()
{
    Lock lock(m_lock);
    handle(Event::Timer);
}

void BasicModeManager::advance()
{
    Lock lock(m_lock);
    handle(Event::Step);
}

void BasicModeManager::onVmsProgressDone()
{
    Lock lock(m_lock);
    handle(Event::BoxDone);
}

void BasicModeManager::onBroadcastSent()
{
    Lock lock(m_lock);
    if (m_state == stBroadcast) {
        m_state = stIdle;
        complete();
    }
}

void BasicModeManager::onReplyFailed()
{
    Lock lock(m_lock);
    m_replyOutstanding = false;
    switch (m_state) {
    case stRunFace:
        // A face that does not answer is skipped.
        faceDone();
        break;
    case stFastPollModification:
    case stFastPollStatus:
        wait(m_configuration->getFastPollInterDelay());
        break;
    default:
        m_state = stIdle;
        stopTimer();
        aborted();
        break;
    }
}

void BasicModeManager::onUnsolicitedMessage(const DataPacket &) {}

void BasicModeManager::onPacketSent() {}

void BasicModeManager::abort()
{
    Lock lock(m_lock);
    switch (m_state) {
    case stIdle:
    case stAbortPending:
    case stFaceBox:
        break;

    case stSetWait:
    case stTestWait:
    case stStageWait:
    case stMmStatusWait:
    case stFaceWait:
    case stRunBox:
    case stRunWait:
    case stRunPause:
    case stMs3SetAllPause:
    case stMs3TestAllPause:
    case stMs4SetAllPause:
    case stMs4TestAllPause:
        VmsProgressRequest::close();
        m_state = stIdle;
        aborted();
        break;

    case stBroadcast:
    case stAllSetWait:
    case stAllPause:
    case stTaWait:
    case stTaPause:
    case stGaStatus:
    case stTxTest:
    case stTxModification:
    case stTxStatus:
    case stSqPause:
    case stSqWait:
    case stMs3PairWait:
    case stMs3SetAllWait:
    case stMs4PairWait:
    case stMs4SetAllWait:
    case stSacWait:
    case stSacPause:
    case stSacTestPause:
    case stFastPollModification:
    case stFastPollStatus:
        m_state = stIdle;
        aborted();
        break;

    default:
        // Let the outstanding exchange run out and end on its reply or failure; with none
        // outstanding (a pause or a wait) there is nothing to wait for, so end now.
        if (m_replyOutstanding) {
            m_state = stAbortPending;
        } else {
            m_state = stIdle;
            aborted();
        }
        break;
    }
    stopTimer();
}
