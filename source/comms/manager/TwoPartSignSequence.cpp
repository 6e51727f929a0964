/*
 * Carries a two-part sign's run from its message part on to its companion, keeping all state in
 * the shared m_run. The public setters record the companion, raise the MS3 or MS4 pair flag and
 * start the message part's run. When that run ends, messageRunEnd or textRunEnd reads the flag and
 * chooses one of three paths: a single companion Set, the companion's SET ALL, or its TEST ALL.
 * The constructor builds the same rows and abort rules once from each PairStates table. Both kinds
 * therefore share their handlers but never share a state.
 */
#include "comms/manager/TwoPartSignSequence.h"

#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/BasicModeState.h"
#include "comms/manager/MultiMessageSequence.h"
#include "core/settings/Configuration.h"

#include <functional>

namespace {

// The states of one kind of two-part sign, and the run's flag of a SET ALL aspectKind, GET ALL STATUS
// or staged TEST of both its parts.
struct PairStates {
    // A member pointer, so that one code path reads or raises m_ms3Pair or m_ms4Pair through
    // m_run.*states->pairFlag.
    bool BasicModeRun::*pairFlag;
    // After a message with an aspect or a SAC.
    uint32_t complete, companion, pairSet, pairWait;
    // After the message part of a run of both parts.
    uint32_t setAllWait, setAllStatus, setAllPause, testAllPause;
};

// Aggregate initialisation fills the fields by position. Swapping two states here would hand
// replies to the wrong row without any error.
constexpr PairStates ms3States = {
    &BasicModeRun::m_ms3Pair, stMs3Complete,     stMs3Companion,   stMs3PairSet,     stMs3PairWait,
    stMs3SetAllWait,          stMs3SetAllStatus, stMs3SetAllPause, stMs3TestAllPause};
constexpr PairStates ms4States = {
    &BasicModeRun::m_ms4Pair, stMs4Complete,     stMs4Companion,   stMs4PairSet,     stMs4PairWait,
    stMs4SetAllWait,          stMs4SetAllStatus, stMs4SetAllPause, stMs4TestAllPause};

// The states of the run's sign; none when it is not a two-part sign.
const PairStates *pairStatesOf(const BasicModeRun &run)
{
    // MS3 is checked first, so a run for which both tests hold takes the MS3 states.
    if (run.isMs3())
        return &ms3States;
    if (run.isMs4())
        return &ms4States;
    // Null means the run is not a two-part sign. completeState then gives nullopt, messageRunEnd
    // clears both flags and finishes, and textRunEnd finishes.
    return nullptr;
}

} // namespace

TwoPartSignSequence::TwoPartSignSequence(BasicModeSequencer &sequencer) : BasicModeSequence(sequencer)
{
    // Both kinds go into one list, because define is called only once.
    std::vector<Row> rows;
    std::vector<AbortRule> abortRules;
    for (const PairStates *states : {&ms3States, &ms4States}) {
        const std::vector<Row> partRows = {
            // After a message with auto status: the companion's Set, then the status of both parts.
            {states->complete, Reply,
             [this, states] {
                 // The state moves to pairSet only inside the callback, once the sign's own status
                 // has come. The message part's Complete therefore never reaches the pairSet row.
                 m_run.afterOwnStatus([this, states] {
                     // This is set before the Set goes out, so that the companion's reply lands on
                     // the pairSet row. That row is built with the status reply delay and
                     // pairWait.
                     m_run.m_state = states->pairSet;
                     setCompanion();
                 });
             }},
            waitForStatusOnReply(states->pairSet, &Configuration::getStatusReplyDelay, states->pairWait),
            {states->pairWait, Timer,
             [this] {
                 // A single request covers both parts, the message part's address and its
                 // companion's.
                 m_sequencer.singleRequests().sendStatusRequestPair(m_run.m_address,
                                                                    m_run.m_companionAddress);
             }},
            // After a message without: the companion's Set ends the run.
            {states->companion, Reply, [this] { m_run.finish(); }},

            // SET ALL aspectKind: the message part's status, then the companion's SET ALL.
            requestOn(states->setAllWait, Timer, &BasicModeRun::requestStatus, states->setAllStatus),
            {states->setAllStatus, Reply, [this] { startCompanionSetAll(); }},
            {states->setAllPause, Step, [this] { startCompanionSetAll(); }},

            // GET ALL STATUS and the staged TEST: the companion's TEST ALL.
            {states->testAllPause, Step, [this] { startCompanionTestAll(); }},
        };
        // The timed waits use EndNow and the step pauses use CloseBox. Complete, companion,
        // pairSet and setAllStatus have no rule here.
        const std::vector<AbortRule> partAbortRules = {
            {states->pairWait, OnAbort::EndNow},
            {states->setAllWait, OnAbort::EndNow},
            {states->setAllPause, OnAbort::CloseBox},
            {states->testAllPause, OnAbort::CloseBox},
        };
        // MS3's rows and rules come first, then MS4's.
        rows.insert(rows.end(), partRows.begin(), partRows.end());
        abortRules.insert(abortRules.end(), partAbortRules.begin(), partAbortRules.end());
    }
    define(std::move(rows), std::move(abortRules));
}

void TwoPartSignSequence::takeCompanion(uint8_t companion, const std::string &companionType)
{
    // This leaves the pair flags as they are. Each caller sets the flag it needs.
    m_run.m_companionAddress = companion;
    m_run.m_companionType = companionType;
}

void TwoPartSignSequence::takeBothParts(uint8_t companion, const std::string &companionType)
{
    takeCompanion(companion, companionType);
    // Both flags are raised because the walk's end reads whichever flag matches the sign kind. For
    // an MS4 run, textRunEnd tests m_ms4Pair.
    m_run.m_ms3Pair = true;
    m_run.m_ms4Pair = true;
}

void TwoPartSignSequence::setPair(bool BasicModeRun::*pairFlag, uint8_t address, uint8_t companion,
                                  const std::string &signType, const std::string &data, bool lanterns,
                                  const std::string &companionType)
{
    takeCompanion(companion, companionType);
    // This must be raised before the message starts, because messageRunEnd reads it when the
    // message part's run ends. With no auto status for the message (the last argument is false),
    // the flag routes the end to SET ALL.
    m_run.*pairFlag = true;
    m_sequencer.messages().beginMultiMessage(address, signType, data, lanterns, false);
}

void TwoPartSignSequence::setMs3PairRecall(uint8_t address, uint8_t companion, const std::string &signType,
                                           uint8_t messageNumber, const std::string &companionType)
{
    // A recall of the stored message number stands as the message part's data.
    setPair(&BasicModeRun::m_ms3Pair, address, companion, signType,
            MultiMessageSequence::recallData(messageNumber), false, companionType);
}

void TwoPartSignSequence::setMs3PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                         const std::string &data, bool lanterns,
                                         const std::string &companionType)
{
    setPair(&BasicModeRun::m_ms3Pair, address, companion, signType, data, lanterns, companionType);
}

void TwoPartSignSequence::setMs4PairTestPicture(uint8_t address, uint8_t companion,
                                                const std::string &signType, int pictureNumber,
                                                const std::string &companionType)
{
    // The test picture's data stands as the message, and the lanterns are off.
    setPair(&BasicModeRun::m_ms4Pair, address, companion, signType,
            MultiMessageSequence::testPictureData(pictureNumber), false, companionType);
}

void TwoPartSignSequence::setMs4PairText(uint8_t address, uint8_t companion, const std::string &signType,
                                         const std::string &data, bool lanterns,
                                         const std::string &companionType)
{
    setPair(&BasicModeRun::m_ms4Pair, address, companion, signType, data, lanterns, companionType);
}

void TwoPartSignSequence::startGetAllStatusPair(uint8_t address, uint8_t companion,
                                                const std::string &signType, const std::string &companionType)
{
    takeBothParts(companion, companionType);
    // The flags are in place before the walk starts, so its end in textRunEnd sees them.
    m_sequencer.walks().startGetAllStatusText(address, signType);
}

void TwoPartSignSequence::startTestSequencePair(uint8_t address, uint8_t companion,
                                                const std::string &signType, int stageCount,
                                                const std::string &companionType)
{
    // The staged TEST clears the pair flags as it starts.
    m_sequencer.walks().startTestSequence(address, signType, stageCount);
    // This must come after the start, because the start clears the flags. In the other order,
    // textRunEnd would finish without the companion's TEST ALL.
    takeBothParts(companion, companionType);
}

std::optional<uint32_t> TwoPartSignSequence::completeState() const
{
    // For an MS4 run this gives stMs4Complete. For a run that is neither kind it gives nullopt.
    if (const PairStates *states = pairStatesOf(m_run))
        return states->complete;
    return std::nullopt;
}

void TwoPartSignSequence::messageRunEnd(bool afterMessage)
{
    // When a VMS face is being shown, showBoxAfterMessage has already moved the run to a box
    // state. The pair handling does not run.
    if (m_sequencer.faces().showBoxAfterMessage())
        return;
    const PairStates *states = pairStatesOf(m_run);
    if (!states) {
        // Both flags are cleared so that a later run does not pick up a stale pair.
        m_run.m_ms3Pair = false;
        m_run.m_ms4Pair = false;
        m_run.finish();
        return;
    }
    // There are three cases. With the flag clear, the message is a single Set, so the companion is
    // set at the companion state, whose Reply finishes the run. With the flag set and auto step
    // on, the run waits the status reply delay at setAllWait, whose Timer asks for the message
    // part's status. Otherwise the run pauses at setAllPause for the operator's step.
    const auto goOn = [this, states] {
        if (!(m_run.*states->pairFlag)) {
            m_run.m_state = states->companion;
            setCompanion();
        } else if (m_run.isAutoStep()) {
            m_run.wait(settings().getStatusReplyDelay());
            m_run.m_state = states->setAllWait;
        } else {
            m_run.m_state = states->setAllPause;
            m_run.askForStep();
        }
    };
    // After the run's own message, the companion's part waits for the sign's unprompted status
    // before it goes on.
    if (afterMessage)
        m_run.afterOwnStatus(goOn);
    else
        goOn();
}

void TwoPartSignSequence::textRunEnd()
{
    if (m_sequencer.faces().showBoxAfterMessage())
        return;
    const PairStates *states = pairStatesOf(m_run);
    // Without a pair there is no companion's TEST ALL, so the run ends here.
    if (!states || !(m_run.*states->pairFlag)) {
        m_run.finish();
    } else if (m_run.isAutoStep()) {
        // In auto step the companion's TEST ALL starts at once. In manual step testAllPause waits
        // for the Step.
        startCompanionTestAll();
    } else {
        m_run.m_state = states->testAllPause;
        m_run.askForStep();
    }
}

void TwoPartSignSequence::setCompanion()
{
    // An intelligent companion is sent its SAC as data; any other companion gets the lamp fields.
    // Both are sent without auto status and with a countdown of 0, because the rows ask for the
    // status themselves.
    if (m_run.isCompanionIntelligent())
        m_sequencer.singleRequests().sendSetData(m_run.m_companionAddress, m_run.m_sac, false, 0);
    else
        m_sequencer.singleRequests().sendSet(m_run.m_companionAddress, m_run.m_red, m_run.m_amber,
                                             m_run.m_bright, m_run.m_driveCode, false);
}

void TwoPartSignSequence::startCompanionSetAll()
{
    // The same intelligent test as setCompanion picks between the SAC walk and the aspect walk.
    if (m_run.isCompanionIntelligent())
        m_sequencer.walks().startSetAllSacs(m_run.m_companionAddress, m_run.m_companionType);
    else
        m_sequencer.walks().startSetAllAspects(m_run.m_companionAddress, m_run.m_companionType);
}

void TwoPartSignSequence::startCompanionTestAll()
{
    if (m_run.isCompanionIntelligent())
        m_sequencer.walks().startTestAllSacs(m_run.m_companionAddress, m_run.m_companionType);
    else
        m_sequencer.walks().startTestAllAspects(m_run.m_companionAddress, m_run.m_companionType);
}
