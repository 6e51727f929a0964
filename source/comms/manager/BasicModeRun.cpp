/*
 * Holds the shared state of one basic-mode run and the helpers every sequence uses. The frame
 * senders mark a reply outstanding before handing the frame to BasicModeFrames. Other helpers
 * choose between a timer wait and the operator's Step, park a continuation while a device's own
 * Status Reply is awaited, open and close the progress box, and end a run normally or as aborted.
 * The sign family is worked out from the type name each time it is asked, never stored.
 */
#include "comms/manager/BasicModeRun.h"

#include "comms/link/CommsDriver.h"
#include "comms/link/CommsManager.h"
#include "comms/manager/BasicModeCodes.h"
#include "comms/manager/BasicModeFrames.h"
#include "comms/manager/BasicModeState.h"
#include "comms/manager/VmsProgressRequest.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Delays come from the settings file; a negative one waits not at all rather than for ever.
uint32_t delayMs(long long ms)
{
    // For example, -5 gives 0 and 5000000000 gives 4294967295.
    return static_cast<uint32_t>(std::clamp<long long>(ms, 0, UINT32_MAX));
}

// A run goes by the type's name, not by the catalogue: a message sign's family by the start of the
// name, the intelligent indicator by the whole of it.
SignFamily familyByName(const std::string &signType)
{
    if (signType == intelligentIndicatorType)
        return sfEMI94xx;
    static constexpr struct {
        const char *prefix;
        SignFamily family;
    } prefixes[] = {{"EMS", sfEMS}, {"MS3", sfMS3}, {"MS4", sfMS4}, {"VMS", sfVMS}};
    for (const auto &entry : prefixes) {
        // Compares the first three characters of the name with the prefix. "MS4-A" gives sfMS4,
        // while a name as short as "MS" matches nothing and gives sfNone.
        if (signType.compare(0, familyPrefixLength, entry.prefix) == 0)
            return entry.family;
    }
    return sfNone;
}

} // namespace

BasicModeRun::BasicModeRun(CommsManager &link, BasicModeFrames &frames) : m_link(link), m_frames(frames) {}

void BasicModeRun::begin(uint8_t address, const std::string &signType)
{
    m_signType = signType;
    m_address = address;
    m_red = false;
    m_amber = false;
}

// ---- Frame senders ----------------------------------------------------------------------------

void BasicModeRun::expectReply()
{
    // With no driver nothing can answer, so no reply is marked as outstanding.
    m_replyOutstanding = m_link.getDriver() != nullptr;
}

void BasicModeRun::requestStatus(uint8_t address)
{
    expectReply();
    m_frames.statusRequest(address);
}

void BasicModeRun::requestTestResult(uint8_t address)
{
    expectReply();
    m_frames.requestTestResult(address);
}

void BasicModeRun::requestDeviceModification(uint8_t address)
{
    expectReply();
    m_frames.deviceModificationRequest(address);
}

void BasicModeRun::sendSetFrame(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode)
{
    expectReply();
    m_frames.set(address, red, amber, bright, driveCode);
}

void BasicModeRun::sendSetDataFrame(uint8_t address, uint8_t data)
{
    expectReply();
    m_frames.setData(address, data);
}

void BasicModeRun::sendTestFrame(uint8_t address, bool red, bool amber, uint8_t driveCode)
{
    expectReply();
    m_frames.test(address, red, amber, driveCode);
}

void BasicModeRun::sendTestCodeFrame(uint8_t address, uint8_t code)
{
    expectReply();
    m_frames.testCode(address, code);
}

void BasicModeRun::sendTestStageFrame(uint8_t address, uint8_t stage)
{
    expectReply();
    m_frames.testStage(address, stage);
}

void BasicModeRun::sendMultiMessagePart(uint8_t address, uint8_t first, uint8_t second)
{
    expectReply();
    m_frames.multiMessagePart(address, first, second);
}

void BasicModeRun::sendMultiMessageComplete(uint8_t address, bool lanterns, uint16_t crc)
{
    expectReply();
    m_frames.multiMessageComplete(address, lanterns, crc);
}

void BasicModeRun::sendSetFaceFrame(uint8_t address, uint8_t face, int bright, bool lanterns)
{
    expectReply();
    m_frames.setFace(address, face, bright, lanterns);
}

void BasicModeRun::sendWholeMultiMessage(uint8_t address, const std::string &data, bool lanterns)
{
    expectReply();
    m_frames.wholeMultiMessage(address, data, lanterns);
}

bool BasicModeRun::sendsWholeMultiMessages() const
{
    return m_frames.sendsWholeMultiMessages();
}

void BasicModeRun::broadcastFlasherSynchronisation(bool bright)
{
    // The run's bool becomes the frame's brightness byte, 1 for bright and 0 for dim.
    m_frames.flasherSynchronisation(bright ? brightnessBright : brightnessDim);
}

void BasicModeRun::broadcastLuminance(bool bright, uint8_t level)
{
    m_frames.luminance(bright ? brightnessBright : brightnessDim, level);
}

// ---- Timer, operator and progress box -----------------------------------------------------------

bool BasicModeRun::isAutoStep()
{
    return m_link.isAutoStep();
}

void BasicModeRun::pause(int ms)
{
    // In either case the next step comes as an event: Timer after the wait, or Step from the
    // operator.
    if (isAutoStep())
        wait(ms);
    else
        askForStep();
}

void BasicModeRun::wait(int ms)
{
    if (CommsDriver *driver = m_link.getDriver())
        driver->startTimer(delayMs(ms));
}

void BasicModeRun::stopTimer()
{
    if (CommsDriver *driver = m_link.getDriver())
        driver->stopTimer();
}

void BasicModeRun::askForStep()
{
    Signaller::getInstance()->requestManualAdvance();
}

void BasicModeRun::waitForStatus(int ms, uint32_t next)
{
    // The lambda captures this and the values by copy, and it runs later from endStatusReplyWait,
    // so the run must outlive the wait.
    afterOwnStatus([this, ms, next] {
        wait(ms);
        m_state = next;
    });
}

void BasicModeRun::moveOnAfterStatus(uint32_t next, int ms)
{
    if (m_frames.sendsStatusOfItsOwn())
        waitForStatus(ms, next);
    else
        m_state = next;
}

void BasicModeRun::afterOwnStatus(std::function<void()> then)
{
    if (!m_frames.sendsStatusOfItsOwn()) {
        then();
        return;
    }
    // The state the wait left from is kept, and the continuation is parked. stStatusReplyWait then
    // holds the run until endStatusReplyWait runs the continuation, on the reply or when the
    // ipStatusReplyWait timer runs out.
    m_statusWaitFrom = m_state;
    m_statusWaitThen = std::move(then);
    m_state = stStatusReplyWait;
    wait(Configuration::ipStatusReplyWait);
}

void BasicModeRun::endStatusReplyWait(bool timedOut)
{
    stopTimer();
    // A box still open after the whole wait has long run its interval.
    if (timedOut && m_progressBoxOpen)
        closeProgressBox();
    // std::exchange empties the slot before the call, so the continuation runs at most once and
    // may itself start a new wait.
    if (const auto then = std::exchange(m_statusWaitThen, nullptr))
        then();
}

int BasicModeRun::fastPollDelayMs() const
{
    return m_frames.fastPollInterDelay();
}

void BasicModeRun::showProgressBox()
{
    m_progressBoxOpen = true;
    VmsProgressRequest::show(Configuration::getInstance()->getVMSStatusReplyDelay());
}

void BasicModeRun::closeProgressBox()
{
    m_progressBoxOpen = false;
    VmsProgressRequest::close();
}

// ---- The end of a run -------------------------------------------------------------------------

void BasicModeRun::complete()
{
    Signaller::getInstance()->signalSequenceComplete();
}

void BasicModeRun::finish()
{
    // The state is set to idle before the signal, so whoever handles it can start a new run
    // straight away.
    m_state = stIdle;
    complete();
}

void BasicModeRun::aborted()
{
    // A flag left over from an aborted run would steer the next, unrelated message into a face run
    // or the companion's SET ALL aspectKind.
    clearRunFlags();
    m_singleFace = false;
    Signaller::getInstance()->signalSequenceAborted();
}

void BasicModeRun::endAborted()
{
    // Stopped so a timer still running cannot later fire a step into the idle state.
    stopTimer();
    m_state = stIdle;
    aborted();
}

void BasicModeRun::clearRunFlags()
{
    m_vmsRun = false;
    m_ms3Pair = false;
    m_ms4Pair = false;
}

// ---- What the run is about --------------------------------------------------------------------

int BasicModeRun::statusWaitMs() const
{
    // Bounded so a bad setting cannot wrap the wait.
    return static_cast<int>(std::clamp<long long>(Configuration::getInstance()->getStatusReplyDelay() +
                                                      static_cast<long long>(msPerSecond) * m_countdown,
                                                  0, INT_MAX));
}

SignFamily BasicModeRun::family() const
{
    return familyByName(m_signType);
}

bool BasicModeRun::isMs3() const
{
    return family() == sfMS3;
}

bool BasicModeRun::isMs4() const
{
    return family() == sfMS4;
}

bool BasicModeRun::isEms() const
{
    return family() == sfEMS;
}

bool BasicModeRun::isCompanionIntelligent() const
{
    // Only the exact intelligent-indicator name counts, because familyByName checks the whole name
    // for it.
    return familyByName(m_companionType) == sfEMI94xx;
}

bool BasicModeRun::takeMultiMessageRestart()
{
    CommsDriver *driver = m_link.getDriver();
    // Reports a pending restart only once: the driver's flag is cleared as it is taken, so the
    // next call returns false until the driver sets it again.
    if (!driver || !driver->isMultiMessageRestart())
        return false;
    driver->clearMultiMessageRestart();
    return true;
}
