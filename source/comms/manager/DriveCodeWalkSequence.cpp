/*
 * Walks a sign through its aspects. SET ALL and TEST ALL step through the catalogue's drive codes
 * of a matrix indicator and then its amber and red lanterns; intelligent indicators do the same by
 * standard aspect code; there is GET ALL STATUS; and message signs get a staged test. An entry
 * point sets up the shared run and sends the first frame, and from then on the constructor's table
 * moves the state on each reply, timer or Step. The helpers choose the next drive code or code
 * through a cursor into the catalogue that lives here, with the indicator id, the type's lantern
 * flags and the test stage. The listed abort rules end those states at once rather than waiting
 * for a reply.
 */
#include "comms/manager/DriveCodeWalkSequence.h"

#include "comms/manager/BasicModeCodes.h"
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/BasicModeState.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Configuration.h"

DriveCodeWalkSequence::DriveCodeWalkSequence(BasicModeSequencer &sequencer) : BasicModeSequence(sequencer)
{
    const Request status = &BasicModeRun::requestStatus;
    const Request result = &BasicModeRun::requestTestResult;
    const Delay statusDelay = &Configuration::getStatusReplyDelay;
    const Delay resultDelay = &Configuration::getRequestTestResultsDelay;
    // The first row of a state that takes the event runs. So in stTxModification and stTxStatus
    // the Reply row pauses, and the end of that pause is taken by the Timer | Step row that
    // follows.
    define(
        {
            // SET ALL aspectKind of a matrix indicator: each drive code with its status, then the
            // lanterns, dim and then bright.
            waitForStatusOnReply(stAllSet, statusDelay, stAllSetWait),
            requestOn(stAllSetWait, Timer, status, stAllStatus),
            {stAllStatus, Reply, [this] { prepareSetAllAspectsStep(); }},
            {stAllPause, Timer | Step,
             [this] {
                 // Back in stAllSet, the Set's reply starts the status wait again. Each drive code
                 // goes Set, reply, wait, status, prepare, pause, and then the next Set.
                 m_run.m_state = stAllSet;
                 setAspect();
             }},
            {stAllAmber, Timer | Step, [this] { setAspect(); }},
            {stAllAmber, Reply, [this] { lanternsSet(); }},
            {stAllRed, Timer | Step, [this] { setAspect(); }},
            {stAllRed, Reply, [this] { lanternsSet(); }},
            requestOn(stAllAmberWait, Timer, status),
            {stAllAmberWait, Reply,
             [this] {
                 // Red follows amber. prepareSetAllAspectsStep in stAllRed takes the red lanterns
                 // with the drive code off and pauses, and the end of that pause in stAllRed sends
                 // the Set.
                 m_run.m_state = stAllRed;
                 prepareSetAllAspectsStep();
             }},
            requestOn(stAllLanternsWait, Timer, status),
            {stAllLanternsWait, Reply, [this] { lanternsStatus(); }},
            {stAllLastPause, Timer | Step,
             [this] {
                 // The closing Set is bright, with the lanterns and the drive code off.
                 m_sequencer.singleRequests().sendSet(m_run.m_address, false, false, brightnessBright,
                                                      offDriveCode, true);
             }},

            // TEST ALL aspectKind & LANTERNS, GET ALL STATUS & TEST RESULTS of an indicator.
            waitOnReply(stTaTest, resultDelay, stTaWait),
            requestOn(stTaWait, Timer, result, stTaResult),
            {stTaResult, Reply, [this] { nextTestStep(); }},
            {stGaModification, Reply, [this] { nextTestStep(); }},
            requestOn(stGaStatus, Timer | Step, status),
            {stGaStatus, Reply, [this] { nextTestStep(); }},
            {stTaPause, Timer | Step,
             [this] {
                 // As for SET ALL: each drive code goes test, reply, wait, result, nextTestStep,
                 // pause, and then the next test.
                 m_run.m_state = stTaTest;
                 testAspect();
             }},
            {stTaAmber, Timer | Step, [this] { testAspect(); }},
            {stTaAmber, Reply, [this] { lanternsTested(); }},
            {stTaRed, Timer | Step, [this] { testAspect(); }},
            {stTaRed, Reply, [this] { lanternsTested(); }},
            requestOn(stTaAmberWait, Timer, result),
            {stTaAmberWait, Reply,
             [this] {
                 // As at stAllAmberWait: the amber result leads to the red lantern test.
                 m_run.m_state = stTaRed;
                 prepareTestAllAspectsStep();
             }},
            requestOn(stTaLastWait, Timer, result),
            {stTaLastWait, Reply, [this] { m_sequencer.twoPartSigns().messageRunEnd(); }},

            // Intelligent indicators: the same by standard aspect code.
            {stSacSet, Reply, [this] { m_run.waitForStatus(m_run.statusWaitMs(), stSacWait); }},
            requestOn(stSacWait, Timer, status, stSacStatus),
            {stSacStatus, Reply,
             [this] {
                 // nextSetSac returns false when the type is not intelligent or the combinations
                 // have run out; the last pause then sends the closing SetData.
                 m_run.m_state = nextSetSac() ? stSacPause : stSacLastPause;
                 m_run.pause(settings().getSetAllAspectsInterDelay());
             }},
            {stSacPause, Timer | Step,
             [this] {
                 // nextSetSac set m_countdown to 0, so each walked code goes out with a zero
                 // count-down.
                 m_run.m_state = stSacSet;
                 m_sequencer.singleRequests().sendSetData(m_run.m_address, m_run.m_sac, false,
                                                          m_run.m_countdown);
             }},
            {stSacLastPause, Timer | Step,
             [this] { m_sequencer.singleRequests().sendSetData(m_run.m_address, firstSac, true, 0); }},
            {stSacTestPause, Timer | Step,
             [this] {
                 // Once finalTestCode is sent, its reply goes to stTestAutoResult, a state not in
                 // this table. Any other code goes back to stTaTest, where the reply waits and
                 // then requests the result.
                 m_run.m_state = m_run.m_sac != finalTestCode ? stTaTest : stTestAutoResult;
                 m_sequencer.singleRequests().sendTestCode(m_run.m_address, m_run.m_sac, false);
             }},

            // Message signs: GET ALL STATUS (device modification, status, test 1 and its result, a
            // pause after each reply) and the staged TEST (test 2 stage by stage).
            {stTxModification, Reply, [this] { pauseForResult(); }},
            requestOn(stTxModification, Timer | Step, status, stTxStatus),
            {stTxStatus, Reply, [this] { pauseForResult(); }},
            {stTxStatus, Timer | Step,
             [this] {
                 m_run.m_state = stTxTest;
                 // After the status reply's pause, test 1 is started; its reply pauses again and
                 // then requests the result.
                 m_run.sendTestStageFrame(m_run.m_address, testStageTest1);
             }},
            {stTxTest, Reply, [this] { pauseForResult(); }},
            requestOn(stTxTest, Timer | Step, result, stTxResult),
            {stTxResult, Reply, [this] { m_sequencer.twoPartSigns().textRunEnd(); }},
            waitOnReply(stSqTest, resultDelay, stSqWait),
            requestOn(stSqWait, Timer | Step, result, stSqResult),
            {stSqResult, Reply,
             [this] {
                 m_run.m_state = stSqPause;
                 // Each stage's result is followed by the EMS test sequence delay, and then
                 // nextStage sends the next stage frame or the end frame.
                 m_run.pause(settings().getEMSTestSequenceDelay());
             }},
            {stSqPause, Timer | Step, [this] { nextStage(); }},
            waitOnReply(stSqLastTest, resultDelay, stSqLastWait),
            requestOn(stSqLastWait, Timer | Step, result),
            {stSqLastWait, Reply, [this] { m_sequencer.twoPartSigns().textRunEnd(); }},
        },
        {
            {stAllSetWait, OnAbort::EndNow},
            {stAllPause, OnAbort::EndNow},
            {stTaWait, OnAbort::EndNow},
            {stTaPause, OnAbort::EndNow},
            {stGaStatus, OnAbort::EndNow},
            {stTxTest, OnAbort::EndNow},
            {stTxModification, OnAbort::EndNow},
            {stTxStatus, OnAbort::EndNow},
            {stSqPause, OnAbort::EndNow},
            {stSqWait, OnAbort::EndNow},
            {stSacWait, OnAbort::EndNow},
            {stSacPause, OnAbort::EndNow},
            {stSacTestPause, OnAbort::EndNow},
        });
}

// ---- Set-up -----------------------------------------------------------------------------------

void DriveCodeWalkSequence::beginAspectWalk(uint8_t address, const std::string &signType)
{
    m_run.begin(address, signType);
    m_run.m_driveCode = offDriveCode;
    takeTypeLanterns();
    // The first findNextDriveCode scans from this cursor.
    m_driveCodeCursor = beforeFirstDriveCode;
}

bool DriveCodeWalkSequence::beginDriveCodeWalk(uint8_t address, const std::string &signType, uint32_t state)
{
    beginAspectWalk(address, signType);
    m_run.m_state = state;
    // Returns the first entry of this indicator and leaves the cursor just past it.
    auto entry = findNextDriveCode();
    if (!entry) {
        // Nothing to set or test: the run would wait for ever for a step that never comes.
        m_run.endAborted();
        return false;
    }
    m_run.m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
    // Above lastDriveCodeWithLanterns, the run keeps the lanterns off that begin() set.
    if (m_run.m_driveCode <= lastDriveCodeWithLanterns) {
        m_run.m_amber = entry->getAmberLanterns();
        m_run.m_red = entry->getRedLanterns();
    }
    return true;
}

void DriveCodeWalkSequence::beginSacWalk(uint8_t address, const std::string &signType)
{
    m_run.begin(address, signType);
    // The first frame uses firstSac. The entry points then set m_sacIndex to
    // firstWalkedCombination, so the catalogue's combinations follow from there.
    m_run.m_sac = firstSac;
    m_run.m_sacIndex = 0;
}

std::shared_ptr<AspectDriveCode> DriveCodeWalkSequence::findNextDriveCode()
{
    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    auto type = catalogue->findMatrixIndicator(m_run.m_signType);
    if (!type)
        return nullptr;
    // Entries are matched by this id, read afresh on each call.
    m_indicatorId = type->getId();
    // Every entry, the last one included, is visited.
    const int count = catalogue->getAspectDriveCodeCount();
    while (m_driveCodeCursor < count) {
        auto entry = catalogue->getAspectDriveCode(m_driveCodeCursor);
        // The cursor moves on before the match test, so the next call starts after the returned
        // entry. Once the cursor reaches count every call returns null until the cursor is reset.
        ++m_driveCodeCursor;
        if (entry && entry->getIndicatorId() == m_indicatorId)
            return entry;
    }
    return nullptr;
}

void DriveCodeWalkSequence::takeTypeLanterns()
{
    if (auto type = ConfigurationManager::getInstance()->findMatrixIndicator(m_run.m_signType)) {
        m_typeHasAmber = type->hasAmberLanterns();
        m_typeHasRed = type->hasRedLanterns();
    }
}

// Amber is taken first, and red only when the type has no amber. False means the type has neither
// lantern, and the caller goes on without a lantern step.
bool DriveCodeWalkSequence::enterLanternStep(uint32_t amberState, uint32_t redState)
{
    if (m_typeHasAmber) {
        takeLanterns(true, false);
        m_run.m_state = amberState;
        return true;
    }
    if (m_typeHasRed) {
        takeLanterns(false, true);
        m_run.m_state = redState;
        return true;
    }
    return false;
}

void DriveCodeWalkSequence::takeLanterns(bool amber, bool red)
{
    m_run.m_amber = amber;
    m_run.m_red = red;
    // During a lantern step the drive code is off, so only the lanterns are set or tested.
    m_run.m_driveCode = offDriveCode;
}

bool DriveCodeWalkSequence::isIntelligentIndicator() const
{
    return ConfigurationManager::getInstance()->findIntelligentIndicator(m_run.m_signType) != nullptr;
}

bool DriveCodeWalkSequence::isKnownMatrixIndicator() const
{
    return ConfigurationManager::getInstance()->findMatrixIndicator(m_run.m_signType) != nullptr;
}

// ---- Entry points -----------------------------------------------------------------------------

void DriveCodeWalkSequence::startSetAllAspects(uint8_t address, const std::string &signType)
{
    // The dim pass comes first; lanternsStatus switches to bright and walks the drive codes again.
    m_run.m_bright = brightnessDim;
    // On false, beginDriveCodeWalk has already ended the run as aborted.
    if (beginDriveCodeWalk(address, signType, stAllSet))
        setAspect();
}

void DriveCodeWalkSequence::startTestAllAspects(uint8_t address, const std::string &signType)
{
    if (beginDriveCodeWalk(address, signType, stTaTest))
        testAspect();
}

void DriveCodeWalkSequence::startGetAllStatus(uint8_t address, const std::string &signType)
{
    beginAspectWalk(address, signType);
    m_run.m_state = stGaModification;
    m_run.requestDeviceModification(m_run.m_address);
}

void DriveCodeWalkSequence::startSetAllSacs(uint8_t address, const std::string &signType)
{
    beginSacWalk(address, signType);
    m_sequencer.singleRequests().sendSetData(m_run.m_address, m_run.m_sac, false, 0);
    // Set after the first SetData, so that nextSetSac reads from firstWalkedCombination.
    m_run.m_sacIndex = firstWalkedCombination;
    m_run.m_state = stSacSet;
}

void DriveCodeWalkSequence::startTestAllSacs(uint8_t address, const std::string &signType)
{
    beginSacWalk(address, signType);
    m_sequencer.singleRequests().sendTestCode(m_run.m_address, m_run.m_sac, false);
    m_run.m_sacIndex = firstWalkedCombination;
    // The reply in stTaTest waits the result delay and requests the result, and its reply in
    // stTaResult goes to nextTestStep.
    m_run.m_state = stTaTest;
}

void DriveCodeWalkSequence::startGetAllStatusSac(uint8_t address, const std::string &signType)
{
    beginSacWalk(address, signType);
    m_run.requestDeviceModification(m_run.m_address);
    // In stGaModification the reply goes to nextTestStep, and nextTestSac moves it to stGaStatus
    // for a status request before the codes are tested.
    m_run.m_state = stGaModification;
}

void DriveCodeWalkSequence::startGetAllStatusText(uint8_t address, const std::string &signType)
{
    m_run.begin(address, signType);
    m_run.m_driveCode = offDriveCode;
    m_run.m_state = stTxModification;
    m_run.requestDeviceModification(m_run.m_address);
}

void DriveCodeWalkSequence::startTestSequence(uint8_t address, const std::string &signType, int stageCount)
{
    m_run.begin(address, signType);
    m_run.m_driveCode = offDriveCode;
    m_stage = 0;
    // With stageCount 3, m_lastStage is 2. nextStage then sends the start frame, two increments
    // (stages 1 and 2) and the end frame. With 1 or 0 stages, the start frame is followed directly
    // by the end frame.
    m_lastStage = stageCount - 1;
    m_run.m_ms3Pair = false;
    m_run.m_ms4Pair = false;
    m_run.m_state = stSqTest;
    // The reply in stSqTest waits the result delay and then requests the result.
    m_run.sendTestStageFrame(m_run.m_address, testStageStartTest2);
}

// ---- SET ALL aspectKind --------------------------------------------------------------------------

void DriveCodeWalkSequence::setAspect()
{
    // The reply is taken in whichever state the caller left: stAllSet, stAllAmber or stAllRed.
    m_sequencer.singleRequests().sendSet(m_run.m_address, m_run.m_red, m_run.m_amber, m_run.m_bright,
                                         m_run.m_driveCode, false);
}

void DriveCodeWalkSequence::lanternsSet()
{
    // After amber on a type that also has red, stAllAmberWait leads on to red. After red, or after
    // amber on a type without red, the lanterns are done.
    m_run.waitForStatus(settings().getStatusReplyDelay(),
                        m_run.m_state == stAllAmber && m_typeHasRed ? stAllAmberWait : stAllLanternsWait);
}

void DriveCodeWalkSequence::lanternsStatus()
{
    // Only the dim pass restarts, from cursor 0 in stAllStatus. In the bright pass the state stays
    // stAllLanternsWait, and prepareSetAllAspectsStep moves on to stAllLastPause.
    if (m_run.m_bright == brightnessDim) {
        // The bright pass walks the drive codes again.
        m_run.m_bright = brightnessBright;
        m_run.m_driveCode = offDriveCode;
        m_driveCodeCursor = 0;
        m_run.m_state = stAllStatus;
    }
    prepareSetAllAspectsStep();
}

void DriveCodeWalkSequence::prepareSetAllAspectsStep()
{
    // The lanterns are cleared on each step, and only a found entry or a lantern step sets them
    // again.
    m_run.m_amber = false;
    m_run.m_red = false;
    if (m_run.m_state == stAllStatus) {
        auto entry = findNextDriveCode();
        if (entry) {
            m_run.m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
            m_run.m_amber = entry->getAmberLanterns();
            m_run.m_red = entry->getRedLanterns();
            m_run.m_state = stAllPause;
        }
        // amberAspect is an entry with the drive code off and the amber lanterns on. On such an
        // entry, or when no entry is left, the lantern step is tried, and if the type has lanterns
        // it replaces the entry. An amberAspect entry on a type without lanterns stays in
        // stAllPause. No entry and no lanterns goes to lanternsStatus. In the dim pass that
        // restarts at bright, and the recursion ends because the bright pass goes to the closing
        // Set.
        const bool amberAspect = entry && entry->getDriveCode() == offDriveCode && entry->getAmberLanterns();
        // Without lanterns the drive codes lead straight on to the bright pass or the closing Set.
        if ((!entry || amberAspect) && !enterLanternStep(stAllAmber, stAllRed) && !entry) {
            m_run.m_state = stAllLanternsWait;
            lanternsStatus();
            return;
        }
    } else if (m_run.m_state == stAllRed) {
        // In the dim pass the cursor is reset here so the bright pass walks from the start.
        takeLanterns(false, true);
        if (m_run.m_bright == brightnessDim)
            m_driveCodeCursor = 0;
    } else if (m_run.m_state == stAllLanternsWait) {
        m_run.m_ms3Pair = false;
        m_run.m_ms4Pair = false;
        m_run.m_state = stAllLastPause;
    }
    // Every branch that gets here pauses, and the end of the pause is taken by the Timer | Step
    // row of the state set above.
    m_run.pause(settings().getSetAllAspectsInterDelay());
}

// ---- TEST ALL aspectKind & LANTERNS, GET ALL STATUS & TEST RESULTS --------------------------------

void DriveCodeWalkSequence::testAspect()
{
    // The test uses the run's current lanterns and drive code; the reply is taken in stTaTest,
    // stTaAmber or stTaRed.
    m_sequencer.singleRequests().sendTest(m_run.m_address, m_run.m_red, m_run.m_amber, m_run.m_driveCode,
                                          false);
}

void DriveCodeWalkSequence::lanternsTested()
{
    m_run.wait(settings().getRequestTestResultsDelay());
    // After the amber test on a type that also has red, stAllAmberWait's counterpart stTaAmberWait
    // requests the result and moves on to red. Otherwise stTaLastWait's result reply ends the run
    // through messageRunEnd.
    m_run.m_state = m_run.m_state == stTaAmber && m_typeHasRed ? stTaAmberWait : stTaLastWait;
}

void DriveCodeWalkSequence::prepareTestAllAspectsStep()
{
    m_run.m_amber = false;
    m_run.m_red = false;
    // GET ALL STATUS of a matrix indicator joins the test walk here. After the device modification
    // reply and a status request, stGaStatus finds the first drive code and goes on to stTaPause
    // and testAspect. Unlike SET ALL, an entry's lanterns are not taken.
    if (m_run.m_state == stTaResult || m_run.m_state == stGaStatus) {
        auto entry = findNextDriveCode();
        if (entry) {
            m_run.m_driveCode = static_cast<uint8_t>(entry->getDriveCode());
            m_run.m_state = stTaPause;
        }
        const bool amberAspect = entry && entry->getDriveCode() == offDriveCode && entry->getAmberLanterns();
        if ((!entry || amberAspect) && !enterLanternStep(stTaAmber, stTaRed) && !entry) {
            // Out of drive codes and no lanterns to test: no step would follow.
            m_run.endAborted();
            return;
        }
    } else if (m_run.m_state == stTaRed) {
        // The red lantern test follows the amber result with the drive code off.
        takeLanterns(false, true);
    } else if (m_run.m_state == stGaModification) {
        m_run.m_state = stGaStatus;
    }
    // Each test step pauses for the EMI test sequence delay.
    m_run.pause(settings().getEMITestSequenceDelay());
}

void DriveCodeWalkSequence::nextTestStep()
{
    // The intelligent catalogue is checked first, so a type found in both is walked by code.
    if (isIntelligentIndicator()) {
        if (nextTestSac())
            m_run.pause(settings().getEMITestSequenceDelay());
        else
            m_run.endAborted();
    } else if (isKnownMatrixIndicator()) {
        prepareTestAllAspectsStep();
    } else {
        // Neither kind of indicator: there is nothing to walk.
        m_run.endAborted();
    }
}

// ---- Intelligent indicators -------------------------------------------------------------------

bool DriveCodeWalkSequence::nextSetSac()
{
    if (!isIntelligentIndicator())
        return false;
    m_run.m_countdown = 0;
    // The combination at m_sacIndex is read before the index is advanced, so each combination is
    // sent once. A null combination ends the walk.
    auto combination = ConfigurationManager::getInstance()->getAspectLanCombination(m_run.m_sacIndex);
    if (!combination)
        return false;
    m_run.m_sac = static_cast<uint8_t>(combination->getCode());
    m_run.m_amber = combination->getAmberLanterns();
    m_run.m_red = combination->getRedLanterns();
    ++m_run.m_sacIndex;
    return true;
}

bool DriveCodeWalkSequence::nextTestSac()
{
    // In a SAC GET ALL STATUS, the device modification reply first leads to a status request, and
    // the codes are tested only after that status reply.
    if (m_run.m_state == stGaModification) {
        m_run.m_state = stGaStatus;
        return true;
    }
    // Once finalTestCode has been the code in the run, the walk returns false and nextTestStep
    // ends the run.
    if (!isIntelligentIndicator() || m_run.m_sac == finalTestCode)
        return false;
    m_run.m_state = stSacTestPause;
    auto combination = ConfigurationManager::getInstance()->getAspectLanCombination(m_run.m_sacIndex);
    if (combination) {
        m_run.m_sac = static_cast<uint8_t>(combination->getCode());
        ++m_run.m_sacIndex;
    } else {
        // When the combinations run out, finalTestCode is sent next, and stSacTestPause then sets
        // the state to stTestAutoResult.
        m_run.m_sac = finalTestCode;
    }
    return true;
}

// ---- Message signs ----------------------------------------------------------------------------

void DriveCodeWalkSequence::pauseForResult()
{
    // Used by the Reply rows of the message-sign states; the end of the pause is taken by the same
    // state's Timer | Step row.
    m_run.pause(settings().getRequestTestResultsDelay());
}

void DriveCodeWalkSequence::nextStage()
{
    // m_stage counts the stages started so far; the increment frame is sent before the count moves
    // on.
    if (m_stage < m_lastStage) {
        m_run.m_state = stSqTest;
        m_run.sendTestStageFrame(m_run.m_address, testStageIncrementTest2);
        ++m_stage;
    } else {
        m_run.m_state = stSqLastTest;
        m_run.sendTestStageFrame(m_run.m_address, testStageEndTest2);
    }
}
