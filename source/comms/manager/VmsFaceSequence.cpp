/*
 * Sets VMS faces, one by one or as a SET ALL FACES walk, through states kept in m_run. sendSetFace
 * picks the path by protocol. A Set or CIE frame is sent directly, while the multi-message
 * protocol hands a recall to the messages sequence. In that case showBoxAfterMessage takes the run
 * back when the message ends. A walk loops through startSetAllFaces, showRunBox, faceDone and
 * nextFace, with m_face and m_vmsProtocol kept between the steps.
 */
#include "comms/manager/VmsFaceSequence.h"

#include "comms/manager/BasicModeCodes.h"
#include "comms/manager/BasicModeRun.h"
#include "comms/manager/BasicModeSequencer.h"
#include "comms/manager/BasicModeState.h"
#include "comms/manager/MultiMessageSequence.h"
#include "core/catalogue/VariMessageSign.h"
#include "core/settings/Configuration.h"

VmsFaceSequence::VmsFaceSequence(BasicModeSequencer &sequencer) : BasicModeSequence(sequencer)
{
    define(
        {
            // One face.
            {stFaceAutoStatus, Reply,
             [this] {
                 // The box runs for the VMS status reply delay. When it times out, stFaceWait
                 // closes the box and asks for the face's status.
                 m_run.showProgressBox();
                 m_run.waitForStatus(settings().getVMSStatusReplyDelay(), stFaceWait);
             }},
            {stFaceWait, Timer,
             [this] {
                 m_run.closeProgressBox();
                 m_run.m_state = stFaceStatus;
                 m_run.requestStatus(m_run.m_address);
             }},
            {stFaceStatus, Reply, [this] { m_run.finish(); }},
            {stFace, Reply,
             [this] {
                 // Without auto status the box ends the face, and stFaceBox finishes when the box
                 // is done.
                 m_run.showProgressBox();
                 m_run.m_state = stFaceBox;
             }},
            {stFaceBox, BoxDone, [this] { m_run.finish(); }},

            // SET ALL FACES.
            {stRunFace, Reply, [this] { showRunBox(); }},
            {stRunFace, NoReply, [this] { faceDone(); }},
            // The timer ends the box's wait where the device's own status was waited for first.
            requestOn(stRunBox, BoxDone | Timer, &BasicModeRun::requestStatus, stRunStatus),
            {stRunStatus, Reply, [this] { faceDone(); }},
            {stRunWait, Timer, [this] { nextFace(); }},
            {stRunPause, Step, [this] { nextFace(); }},
        },
        {
            {stFaceWait, OnAbort::CloseBox},
            {stRunBox, OnAbort::CloseBox},
            {stRunWait, OnAbort::CloseBox},
            {stRunPause, OnAbort::CloseBox},
            // The box is open and ends the face by itself.
            {stFaceBox, OnAbort::Nothing},
        });
}

void VmsFaceSequence::sendSetFace(uint8_t address, uint8_t face, const std::string &signType, int vmsProtocol,
                                  int bright, bool lanterns, bool autoStatus)
{
    m_run.m_signType = signType;
    switch (vmsProtocol) {
    case VariMessageSign::protocolSet:
    case VariMessageSign::protocolCie:
        if (autoStatus) {
            m_run.m_address = address;
            m_run.m_state = stFaceAutoStatus;
        } else {
            m_run.m_state = stFace;
        }
        m_run.sendSetFaceFrame(address, face, bright, lanterns);
        break;
    case VariMessageSign::protocolMultiMessage:
        // This tells showBoxAfterMessage to show the box once the recall message ends.
        m_run.m_singleFace = true;
        m_sequencer.messages().beginMultiMessage(
            address, m_run.m_signType, MultiMessageSequence::recallData(face), lanterns, autoStatus);
        break;
    default:
        // A protocol the sign type does not have: nothing can be sent, so nothing would end.
        m_run.m_vmsRun = false;
        // The run is ended as aborted with m_vmsRun already cleared, so a walk does not continue.
        m_run.endAborted();
        break;
    }
}

void VmsFaceSequence::startSetAllFaces(uint8_t address, const std::string &signType, int vmsProtocol,
                                       int firstFace)
{
    // This is raised before any face is sent, because the multi-message path returns through
    // showBoxAfterMessage, which tests it.
    m_run.m_vmsRun = true;
    m_run.m_signType = signType;
    m_face = firstFace;
    m_vmsProtocol = vmsProtocol;
    m_run.m_address = address;
    m_run.m_bright = brightnessDim;
    // Past the last face, m_vmsRun is cleared. The closing face is then sent as a single face with
    // auto status, and it ends by stFaceStatus finishing the run.
    if (m_face > lastFace) {
        m_run.m_vmsRun = false;
        sendSetFace(m_run.m_address, closingFace, m_run.m_signType, m_vmsProtocol, brightnessDim, false,
                    true);
    } else {
        sendSetFace(m_run.m_address, static_cast<uint8_t>(m_face), m_run.m_signType, m_vmsProtocol,
                    brightnessDim, false, false);
        // An unknown protocol has cleared m_vmsRun and ended the run, so the state is left alone.
        // On the multi-message path the message's own states stay until showBoxAfterMessage.
        if (m_run.m_vmsRun && m_vmsProtocol != VariMessageSign::protocolMultiMessage)
            m_run.m_state = stRunFace;
    }
}

bool VmsFaceSequence::showBoxAfterMessage()
{
    if (m_run.m_vmsRun) {
        // The message was the run's face: what follows is the face's wait.
        m_run.m_state = stRunFace;
        showRunBox();
        return true;
    }
    if (m_run.m_singleFace) {
        m_run.showProgressBox();
        // The flag is cleared so that a later message does not show the box again.
        m_run.m_singleFace = false;
        m_run.m_state = stFaceBox;
        return true;
    }
    return false;
}

void VmsFaceSequence::showRunBox()
{
    m_run.showProgressBox();
    m_run.moveOnAfterStatus(stRunBox, settings().getVMSStatusReplyDelay());
}

void VmsFaceSequence::faceDone()
{
    // m_face is incremented before the wait or pause, so nextFace sends the following face. For
    // example, after face 3 it sends face 4.
    ++m_face;
    if (m_run.isAutoStep()) {
        m_run.m_state = stRunWait;
        m_run.wait(settings().getSetAllAspectsInterDelay());
    } else {
        m_run.m_state = stRunPause;
        m_run.askForStep();
    }
}

void VmsFaceSequence::nextFace()
{
    m_run.m_state = stRunFace;
    // The stored protocol and the incremented m_face carry the walk on. Past the last face, this
    // call sends the closing face.
    startSetAllFaces(m_run.m_address, m_run.m_signType, m_vmsProtocol, m_face);
}
