/*
 * Runs the one-frame basic-mode requests: Set, Set Data, tests, status and test-result requests
 * for a sign or both parts of a two-part sign, the two broadcasts and the fast polls. Each send
 * method puts the run into the state whose handler comes next, then sends the frame. For the auto
 * variants, the constructor's table chains a delay, a status or test-result request and the
 * finish. Fast polls re-request after every reply or failure until an abort ends them at once.
 */
#include "comms/manager/SingleRequestSequence.h"

#include "comms/manager/BasicModeCodes.h"
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeState.h"
#include "core/settings/Configuration.h"

SingleRequestSequence::SingleRequestSequence(BasicModeSequencer &sequencer) : BasicModeSequence(sequencer)
{
    // requestOn and waitOnReply take these member pointers, so each table row names which request
    // its timer sends and which setting gives its delay.
    const Request status = &BasicModeRun::requestStatus;
    const Request result = &BasicModeRun::requestTestResult;
    const Delay resultDelay = &Configuration::getRequestTestResultsDelay;
    define(
        {
            {stBroadcast, BroadcastSent, [this] { m_run.finish(); }},

            // Set with auto status: the status after the status delay and the Set's count-down.
            {stSetAutoStatus, Reply, [this] { m_run.waitForStatus(m_run.statusWaitMs(), stSetWait); }},
            requestOn(stSetWait, Timer, status, stSetStatus),
            {stSetStatus, Reply, [this] { endAutoRequest(); }},

            // Test with auto result, test stage with auto result.
            waitOnReply(stTestAutoResult, resultDelay, stTestWait),
            requestOn(stTestWait, Timer, result, stTestResult),
            {stTestResult, Reply, [this] { endAutoRequest(); }},
            waitOnReply(stStageAutoResult, resultDelay, stStageWait),
            requestOn(stStageWait, Timer, result, stStageResult),
            {stStageResult, Reply, [this] { m_run.finish(); }},

            // Both parts of a two-part sign: the companion is asked after the first part's reply,
            // and the pair ends once, with the companion's reply.
            {stPairStatus, Reply,
             [this] {
                 // The state moves to the companion before its request goes out, so the
                 // companion's reply finishes the pair instead of asking again.
                 m_run.m_state = stPairStatusCompanion;
                 m_run.requestStatus(m_run.m_companionAddress);
             }},
            {stPairStatusCompanion, Reply, [this] { m_run.finish(); }},
            {stPairResult, Reply,
             [this] {
                 m_run.m_state = stPairResultCompanion;
                 m_run.requestTestResult(m_run.m_companionAddress);
             }},
            {stPairResultCompanion, Reply, [this] { m_run.finish(); }},

            // Fast poll: the next request FastPollInterDelay after every reply or failure.
            {stFastPollModification, Reply | NoReply, [this] { waitFastPoll(); }},
            requestOn(stFastPollModification, Timer, &BasicModeRun::requestDeviceModification),
            {stFastPollStatus, Reply | NoReply, [this] { waitFastPoll(); }},
            requestOn(stFastPollStatus, Timer, status),
        },
        {
            {stBroadcast, OnAbort::EndNow},
            {stSetWait, OnAbort::CloseBox},
            {stTestWait, OnAbort::CloseBox},
            {stStageWait, OnAbort::CloseBox},
            {stFastPollModification, OnAbort::EndNow},
            {stFastPollStatus, OnAbort::EndNow},
        });
}

// Without auto follow-up the run's address and state are left as they are, and no follow-up state
// is chosen here.
void SingleRequestSequence::follow(bool autoFollow, uint8_t address, uint32_t state)
{
    if (autoFollow) {
        m_run.m_address = address;
        m_run.m_state = state;
    }
}

void SingleRequestSequence::endAutoRequest()
{
    // The MS3 and MS4 pair flags are cleared before finishing; the stage result finishes without
    // this step.
    m_run.m_ms3Pair = false;
    m_run.m_ms4Pair = false;
    m_run.finish();
}

void SingleRequestSequence::waitFastPoll()
{
    m_run.wait(m_run.fastPollDelayMs());
}

void SingleRequestSequence::sendStatusRequestPair(uint8_t address, uint8_t companion)
{
    m_run.m_companionAddress = companion;
    m_run.m_state = stPairStatus;
    m_run.requestStatus(address);
}

void SingleRequestSequence::sendRequestTestResultPair(uint8_t address, uint8_t companion)
{
    m_run.m_companionAddress = companion;
    m_run.m_state = stPairResult;
    m_run.requestTestResult(address);
}

void SingleRequestSequence::sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode,
                                    bool autoStatus)
{
    // A plain Set has no count-down, so its status wait carries none left over from an earlier Set
    // Data.
    m_run.m_countdown = 0;
    follow(autoStatus, address, stSetAutoStatus);
    m_run.sendSetFrame(address, red, amber, bright, driveCode);
}

void SingleRequestSequence::sendSetData(uint8_t address, uint8_t data, bool autoStatus, int countdown)
{
    m_run.m_countdown = countdown;
    follow(autoStatus, address, stSetAutoStatus);
    m_run.sendSetDataFrame(address, data);
}

void SingleRequestSequence::sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode,
                                     bool autoResult)
{
    follow(autoResult, address, stTestAutoResult);
    // The lanterns are tested with the OFF drive code only.
    const bool lanternsToo = driveCode == offDriveCode;
    // For example, red with any drive code other than offDriveCode is sent as false; only
    // offDriveCode passes red and amber through.
    m_run.sendTestFrame(address, red && lanternsToo, amber && lanternsToo, driveCode);
}

void SingleRequestSequence::sendTestCode(uint8_t address, uint8_t code, bool autoResult)
{
    follow(autoResult, address, stTestAutoResult);
    m_run.sendTestCodeFrame(address, code);
}

void SingleRequestSequence::sendTestStage(uint8_t address, uint8_t stage, bool autoResult)
{
    follow(autoResult, address, stStageAutoResult);
    m_run.sendTestStageFrame(address, stage);
}

void SingleRequestSequence::sendFlasherSynchronisation(bool bright)
{
    // The state is set before broadcasting, so the BroadcastSent event finishes the run.
    m_run.m_state = stBroadcast;
    m_run.broadcastFlasherSynchronisation(bright);
}

void SingleRequestSequence::sendLuminance(bool bright, uint8_t level)
{
    m_run.m_state = stBroadcast;
    m_run.broadcastLuminance(bright, level);
}

void SingleRequestSequence::startFastPollDeviceModification(uint8_t address)
{
    // The address is kept in the run for the later polls; the first request goes out at once.
    m_run.m_address = address;
    m_run.m_state = stFastPollModification;
    m_run.requestDeviceModification(address);
}

void SingleRequestSequence::startFastPollStatus(uint8_t address)
{
    m_run.m_address = address;
    m_run.m_state = stFastPollStatus;
    m_run.requestStatus(address);
}
