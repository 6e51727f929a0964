#pragma once
#include "core/catalogue/SignFamily.h"

#include <cstdint>
#include <functional>
#include <string>

class BasicModeFrames;
class CommsManager;

// The sequence in progress and the steps every sequence takes: setting up a run, the frame senders
// with the bookkeeping of the outstanding reply, waits and pauses on the link's manager timer, the
// VMS progress box, and the end of a run, normal or aborted. The record's fields are read and
// written by every sequence; which sequence moves on is told by m_state.
class BasicModeRun {
public:
    BasicModeRun(CommsManager &link, BasicModeFrames &frames);
    BasicModeRun(const BasicModeRun &) = delete;
    BasicModeRun &operator=(const BasicModeRun &) = delete;

    // Takes up a run of this sign type at this address with the lanterns off.
    void begin(uint8_t address, const std::string &signType);

    // Frame senders; every one expects a reply.
    void requestStatus(uint8_t address);
    void requestTestResult(uint8_t address);
    void requestDeviceModification(uint8_t address);
    void sendSetFrame(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode);
    void sendSetDataFrame(uint8_t address, uint8_t data);
    void sendTestFrame(uint8_t address, bool red, bool amber, uint8_t driveCode);
    void sendTestCodeFrame(uint8_t address, uint8_t code);
    void sendTestStageFrame(uint8_t address, uint8_t stage);
    void sendMultiMessagePart(uint8_t address, uint8_t first, uint8_t second);
    void sendMultiMessageComplete(uint8_t address, bool lanterns, uint16_t crc);
    void sendSetFaceFrame(uint8_t address, uint8_t face, int bright, bool lanterns);
    // The whole multi-message in one message, on a link that sends it so.
    void sendWholeMultiMessage(uint8_t address, const std::string &data, bool lanterns);
    bool sendsWholeMultiMessages() const;
    // Broadcasts, ended by the link's report that they went.
    void broadcastFlasherSynchronisation(bool bright);
    void broadcastLuminance(bool bright, uint8_t level);

    bool isAutoStep();
    // With auto-step a timed wait, without it a request for the operator's Step.
    void pause(int ms);
    void wait(int ms);
    void stopTimer();
    void askForStep();
    // After the reply to a Set, a multi-message or a face: wait ms, then `next` takes the timer.
    // Where the device sends its status of its own accord, that Status Reply is waited for first.
    void waitForStatus(int ms, uint32_t next);
    // The same where the serial line goes on to `next` at once (the progress box ends its wait):
    // ms is waited only after a Status Reply of the device's own accord.
    void moveOnAfterStatus(uint32_t next, int ms);
    // After a request the device answers with a Status Reply of its own accord as well: `then`
    // runs when that Status Reply comes or the wait for it runs out; on a link whose devices send
    // none it runs at once.
    void afterOwnStatus(std::function<void()> then);
    // The device's own Status Reply came, or the wait for it ran out.
    void endStatusReplyWait(bool timedOut);
    // The state whose reply began the wait for the device's own Status Reply.
    uint32_t statusWaitFrom() const { return m_statusWaitFrom; }
    int fastPollDelayMs() const;

    // The VMS progress box, open for the VMS status reply delay.
    void showProgressBox();
    void closeProgressBox();
    // The box has run its interval and closed itself.
    void progressBoxDone() { m_progressBoxOpen = false; }

    void complete();
    // Ends the run normally.
    void finish();
    void aborted();
    // Ends the sequence at once as aborted.
    void endAborted();
    void clearRunFlags();

    // The status delay plus the count-down of the last Set.
    int statusWaitMs() const;
    bool isMs3() const;
    bool isMs4() const;
    bool isEms() const;
    bool isCompanionIntelligent() const;
    // True once after the link answered a lost multi-message part with its restart frame.
    bool takeMultiMessageRestart();

    uint32_t m_state = 0;
    uint8_t m_address = 0;
    uint8_t m_companionAddress = 0;
    std::string m_signType;
    std::string m_companionType;
    bool m_red = false;
    bool m_amber = false;
    int m_bright = 0;
    uint8_t m_driveCode = 0;
    uint8_t m_sac = 0;
    // An index into the catalogue's combinations; a byte would wrap and walk them again.
    int m_sacIndex = 0;
    int m_countdown = 0;
    // A run's flags: they steer what follows a message, so an aborted run clears them.
    bool m_vmsRun = false;
    bool m_singleFace = false;
    bool m_ms3Pair = false;
    bool m_ms4Pair = false;
    // A request handed to the driver whose reply or failure has not come back yet; an abort waits
    // for it, and only for it.
    bool m_replyOutstanding = false;

    // The next frame is a request handed to the driver, if there is one.
    void expectReply();

private:
    SignFamily family() const;

    CommsManager &m_link;
    BasicModeFrames &m_frames;
    bool m_progressBoxOpen = false;
    uint32_t m_statusWaitFrom = 0;
    std::function<void()> m_statusWaitThen;
};
