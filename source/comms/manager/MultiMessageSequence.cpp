/*
 * Runs a multi-message: a text, a stored-message recall or a test picture is stored in the shared
 * run with its target. It is then sent partDataBytes at a time, one part per acknowledgement, and
 * closed by a Complete that carries a CRC of the whole data. A run that sends whole messages uses
 * a single frame instead. The constructor's table ties each state and event to its next step. The
 * state chosen for the Complete decides whether the sign's status is asked afterwards.
 */
#include "comms/manager/MultiMessageSequence.h"

#include "comms/codec/MultiMessageEncoder.h"
#include "comms/manager/BasicModeCodes.h"
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/BasicModeState.h"
#include "core/base/Crc.h"
#include "core/settings/Configuration.h"

#include <algorithm>
#include <climits>

namespace {

// The byte at this position of the message data; 0 past its end.
uint8_t dataByte(const std::string &data, int position)
{
    // Positions count from firstDataPosition, so that position is the data's first byte. A
    // position below it or beyond the size gives 0, which fills the second byte of a part that
    // runs off the end.
    return position >= firstDataPosition && static_cast<size_t>(position) <= data.size()
               ? static_cast<uint8_t>(data[static_cast<size_t>(position - firstDataPosition)])
               : 0;
}

} // namespace

MultiMessageSequence::MultiMessageSequence(BasicModeSequencer &sequencer) : BasicModeSequence(sequencer)
{
    // Each part state stays set for every part, so each acknowledgement runs the same handler
    // until the last part. The followUp flag that state carries decides how the Complete is
    // followed. On an abort, only the status wait closes the progress box.
    define(
        {
            {stMmPartFollowUp, Reply,
             [this] {
                 // The restart is checked before the next part goes out, so a restarted message
                 // re-sends from its first part.
                 restartMultiMessageIfAsked();
                 sendNextMultiMessagePart(true);
             }},
            {stMmPart, Reply,
             [this] {
                 restartMultiMessageIfAsked();
                 sendNextMultiMessagePart(false);
             }},
            {stMmCompleteFollowUp, Reply, [this] { completeFollowUp(); }},
            requestOn(stMmStatusWait, Timer, &BasicModeRun::requestStatus, stMmStatus),
            {stMmStatus, Reply, [this] { m_run.finish(); }},
            {stMmComplete, Reply, [this] { m_sequencer.twoPartSigns().messageRunEnd(true); }},
        },
        {
            {stMmStatusWait, OnAbort::CloseBox},
        });
}

std::string MultiMessageSequence::recallData(uint8_t messageNumber)
{
    // Four bytes: the recall start code, the message number with recallNumberBits set, a zero byte
    // and the encoder's ETX.
    return std::string{static_cast<char>(recallStart), static_cast<char>(messageNumber | recallNumberBits),
                       '\0', MultiMessageEncoder::etx};
}

std::string MultiMessageSequence::testPictureData(int pictureNumber)
{
    // The picture number is made relative to firstTestPicture, cut to one byte and marked with
    // testPictureBits, then closed by ETX.
    return std::string{
        static_cast<char>(static_cast<uint8_t>(pictureNumber - firstTestPicture) | testPictureBits),
        MultiMessageEncoder::etx};
}

void MultiMessageSequence::takeCompanion(uint8_t companion, const std::string &companionType)
{
    m_run.m_companionAddress = companion;
    m_run.m_companionType = companionType;
}

void MultiMessageSequence::takeAspect(bool red, bool amber, int bright, uint8_t driveCode)
{
    m_run.m_red = red;
    m_run.m_amber = amber;
    m_run.m_bright = bright;
    m_run.m_driveCode = driveCode;
}

void MultiMessageSequence::beginMultiMessage(uint8_t address, const std::string &signType,
                                             const std::string &data, bool lanterns, bool autoStatus)
{
    m_run.m_signType = signType;
    m_run.m_address = address;
    m_messageData = data;
    m_lanterns = lanterns;
    // With whole messages the state is set before the single frame goes out, so its reply lands in
    // the state that would follow a last part.
    if (m_run.sendsWholeMultiMessages()) {
        // One message with all the data: the states are those that follow the last part.
        enterCompleteState(autoStatus);
        m_run.sendWholeMultiMessage(m_run.m_address, m_messageData, m_lanterns);
        return;
    }
    m_run.m_state = autoStatus ? stMmPartFollowUp : stMmPart;
    m_run.sendMultiMessagePart(m_run.m_address, dataByte(m_messageData, firstDataPosition),
                               dataByte(m_messageData, firstDataPosition + 1));
    // The first part has already gone, so the position moves one part ahead; each later reply
    // continues from here.
    m_messagePos = firstDataPosition + partDataBytes;
}

void MultiMessageSequence::sendMultiMessage(uint8_t address, const std::string &signType,
                                            const std::string &data, bool lanterns, bool autoStatus)
{
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void MultiMessageSequence::sendMultiMessageWithAspect(uint8_t address, uint8_t companion,
                                                      const std::string &signType,
                                                      const std::string &companionType,
                                                      const std::string &data, bool lanterns, bool red,
                                                      bool amber, int bright, uint8_t driveCode,
                                                      bool autoStatus)
{
    takeCompanion(companion, companionType);
    takeAspect(red, amber, bright, driveCode);
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void MultiMessageSequence::sendMultiMessageWithSac(uint8_t address, uint8_t companion,
                                                   const std::string &signType,
                                                   const std::string &companionType, const std::string &data,
                                                   bool lanterns, uint8_t sac, bool autoStatus)
{
    takeCompanion(companion, companionType);
    m_run.m_sac = sac;
    beginMultiMessage(address, signType, data, lanterns, autoStatus);
}

void MultiMessageSequence::sendRecallMessage(uint8_t address, const std::string &signType,
                                             uint8_t messageNumber, bool lanterns, bool autoStatus)
{
    beginMultiMessage(address, signType, recallData(messageNumber), lanterns, autoStatus);
}

void MultiMessageSequence::sendRecallMessageWithAspect(uint8_t address, uint8_t companion,
                                                       const std::string &signType,
                                                       const std::string &companionType,
                                                       uint8_t messageNumber, bool red, bool amber,
                                                       int bright, uint8_t driveCode, bool autoStatus)
{
    takeCompanion(companion, companionType);
    takeAspect(red, amber, bright, driveCode);
    // The recalled message's lanterns are the aspect's.
    beginMultiMessage(address, signType, recallData(messageNumber), red || amber, autoStatus);
}

void MultiMessageSequence::sendRecallMessageWithSac(uint8_t address, uint8_t companion,
                                                    const std::string &signType,
                                                    const std::string &companionType, uint8_t messageNumber,
                                                    uint8_t sac, bool autoStatus)
{
    takeCompanion(companion, companionType);
    m_run.m_sac = sac;
    // A SAC recall turns off the aspect lanterns and restarts the SAC index at 0.
    m_run.m_red = false;
    m_run.m_amber = false;
    m_run.m_sacIndex = 0;
    // m_lanterns still holds the previous message's value here, so this recall keeps the lanterns
    // the last message left.
    beginMultiMessage(address, signType, recallData(messageNumber), m_lanterns, autoStatus);
}

void MultiMessageSequence::sendTestPicture(uint8_t address, const std::string &signType, int pictureNumber,
                                           bool autoStatus)
{
    beginMultiMessage(address, signType, testPictureData(pictureNumber), false, autoStatus);
}

void MultiMessageSequence::restartMultiMessageIfAsked()
{
    // The driver answered a lost part with the restart frame: the sign has dropped what it had, so
    // the message starts again from its first part.
    if (m_run.takeMultiMessageRestart())
        m_messagePos = firstDataPosition;
}

void MultiMessageSequence::sendNextMultiMessagePart(bool followUp)
{
    const int length = static_cast<int>(std::min<size_t>(m_messageData.size(), INT_MAX));
    // Each reply sends the two bytes at the position and advances it by partDataBytes. Once the
    // position reaches the length, the reply triggers the Complete instead. For empty data the
    // first part carries two zero bytes, and the next reply goes straight to a Complete whose CRC
    // covers no bytes.
    if (m_messagePos < length) {
        const uint8_t first = dataByte(m_messageData, m_messagePos);
        const uint8_t second = dataByte(m_messageData, m_messagePos + 1);
        m_messagePos += partDataBytes;
        m_run.sendMultiMessagePart(m_run.m_address, first, second);
        return;
    }
    // The CRC covers the whole data, not only the last part.
    const uint16_t crc = calculateCrc12(m_messageData.data(), length);
    // The state is set before the Complete is sent, so its reply is handled by the step after the
    // message.
    enterCompleteState(followUp);
    m_run.sendMultiMessageComplete(m_run.m_address, m_lanterns, crc);
}

void MultiMessageSequence::enterCompleteState(bool followUp)
{
    // Without follow-up, the Complete's reply ends the two-part sign's message run. With
    // follow-up, a state supplied by the two-part sign handling takes precedence over the general
    // status follow-up.
    if (!followUp)
        m_run.m_state = stMmComplete;
    else if (const auto pairState = m_sequencer.twoPartSigns().completeState())
        m_run.m_state = *pairState;
    else
        // VMS and EMS ask the status after the Complete; any other type ends with its
        // acknowledgement instead of sending the Complete again and again.
        m_run.m_state = stMmCompleteFollowUp;
}

void MultiMessageSequence::completeFollowUp()
{
    // A VMS run or a single face shows the progress box and waits the VMS status-reply delay. The
    // single-face flag is cleared here unless the run is VMS, so it lasts one message. EMS, MS3
    // and MS4 wait the ordinary delay without the box. In both cases the timer then asks the
    // status and the run finishes on its reply.
    if (m_run.m_vmsRun || m_run.m_singleFace) {
        m_run.showProgressBox();
        if (!m_run.m_vmsRun)
            m_run.m_singleFace = false;
        m_run.waitForStatus(settings().getVMSStatusReplyDelay(), stMmStatusWait);
    } else if (m_run.isEms() || m_run.isMs3() || m_run.isMs4()) {
        m_run.waitForStatus(settings().getStatusReplyDelay(), stMmStatusWait);
    } else {
        m_run.finish();
    }
}
