#include "comms/hdlc/SecondaryStation.h"

#include "comms/hdlc/SDLCFrame.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/TPRProcessor.h"

#include <atomic>

namespace {

std::atomic<SccDevice *> sccDevice{nullptr};
std::atomic<uint32_t> defaultReplyTimeout{SecondaryStation::defaultReplyTimeoutMs};

ThreadSafeDeQue<ByteSequence> &broadcastQueue()
{
    static ThreadSafeDeQue<ByteSequence> queue;
    return queue;
}

uint32_t nextSequence(uint32_t value)
{
    return (value + 1) % SecondaryStation::sequenceModulus;
}

} // namespace

SecondaryStation::SecondaryStation(uint8_t address, TPRProcessor *processor)
    : m_address(address), m_processor(processor), m_replyTimeout(defaultReplyTimeout.load())
{
}

void SecondaryStation::setSccDevice(SccDevice *device)
{
    sccDevice = device;
}

void SecondaryStation::interruptDevice()
{
    if (SccDevice *device = sccDevice.load())
        device->interrupt();
}

void SecondaryStation::setDefaultReplyTimeout(uint32_t ms)
{
    defaultReplyTimeout = ms;
}

void SecondaryStation::queueBroadcast(const ByteSequence &information)
{
    broadcastQueue().pushBack(information);
}

std::size_t SecondaryStation::broadcastCount()
{
    return broadcastQueue().size();
}

void SecondaryStation::clearBroadcasts()
{
    broadcastQueue().clear();
}

void SecondaryStation::queueMessage(const ByteSequence &information)
{
    m_queue.pushBack(information);
}

void SecondaryStation::getLinkFlags(bool &linkEstablished, bool &informationReceived) const
{
    linkEstablished = m_linkEstablished;
    informationReceived = m_informationReceived;
}

void SecondaryStation::reset()
{
    m_linkState = DISCONNECTED;
    m_awaited = AWAIT_NONE;
    m_replies = 0;
    m_retries = 0;
    m_vs = 0;
    m_vr = 0;
    m_maxRetries = defaultMaxRetries;
    m_replyTimeout.setDuration(defaultReplyTimeout.load());
    m_replyTimeout.stop();
    m_queue.clear();
    m_linkEstablished = false;
    m_informationReceived = false;
}

void SecondaryStation::connect()
{
    if (m_linkState == IDLE)
        m_linkState = DISCONNECTED;
}

bool SecondaryStation::poll()
{
    if (m_awaited != AWAIT_NONE && m_awaited != STEP_FINISHED)
        receiveStep();
    else
        sendStep();
    const bool moveOn = m_replies > 0 || m_awaited == STEP_FINISHED;
    if (moveOn) {
        m_replies = 0;
        m_retries = 0;
        m_awaited = AWAIT_NONE;
    }
    return moveOn;
}

void SecondaryStation::await(Awaited awaited)
{
    m_awaited = awaited;
    m_replyTimeout.start();
}

void SecondaryStation::sendStep()
{
    ByteSequence message;
    if (broadcastQueue().popFront(message)) {
        // Nothing is awaited: the driver stays here for the next broadcast or the station's own frame.
        transmit(SDLCFrame(SDLCFrame::broadcastAddress, 0, FT_INFO, 0, 0, message));
        return;
    }
    switch (m_linkState) {
    case DISCONNECTED:
        transmit(SDLCFrame(m_address, 1, FT_SNRM, 0, 0));
        await(AWAIT_UA_SNRM);
        break;
    case ERROR:
        transmit(SDLCFrame(m_address, 1, FT_DISC, 0, 0));
        await(AWAIT_UA_DISC);
        break;
    case CONNECTED:
        if (m_queue.front(message)) {
            transmit(SDLCFrame(m_address, 1, FT_INFO, m_vr, m_vs, message));
            await(AWAIT_I_REPLY);
            m_vs = nextSequence(m_vs);
        } else {
            transmit(SDLCFrame(m_address, 1, FT_RR, m_vr, 0));
            await(AWAIT_POLL_REPLY);
        }
        break;
    default:
        m_awaited = STEP_FINISHED;
        break;
    }
}

void SecondaryStation::transmit(const SDLCFrame &frame)
{
    if (SccDevice *device = sccDevice.load())
        device->sendFrame(frame);
    if (m_processor)
        m_processor->onFrameSent(m_address, frame);
}

void SecondaryStation::receiveStep()
{
    SDLCFrame frame;
    SccDevice *device = sccDevice.load();
    const bool received = device && device->receiveFrame(frame);
    if (m_processor)
        m_processor->onFrameReceived(m_address, frame);
    if (received) {
        handleFrame(frame);
        m_awaited = STEP_FINISHED;
        return;
    }
    checkTimeout();
}

void SecondaryStation::resetLink(LinkState next)
{
    m_vr = 0;
    m_vs = 0;
    m_queue.clear();
    m_linkEstablished = false;
    m_informationReceived = false;
    m_linkState = next;
}

void SecondaryStation::handleFrame(const SDLCFrame &frame)
{
    uint8_t address = 0;
    if (frame.isInvalid() || !frame.getAddress(address) || address != m_address)
        return;
    m_retries = 0;
    ++m_replies;
    if (!frame.isSequenceValid(m_vr, m_vs)) {
        resetLink(ERROR);
        return;
    }
    const FrameType type = frame.getType();
    if (type == FT_DM) {
        resetLink(DISCONNECTED);
        return;
    }
    if (type == FT_FRMR) {
        resetLink(ERROR);
        return;
    }
    switch (m_awaited) {
    case AWAIT_UA_DISC:
        if (type == FT_UA)
            resetLink(DISCONNECTED);
        break;
    case AWAIT_I_REPLY:
        if (type == FT_RR) {
            m_queue.popFront();
        } else if (type == FT_INFO) {
            m_queue.popFront();
            m_vr = nextSequence(m_vr);
            m_informationReceived = true;
        } else {
            resetLink(ERROR);
        }
        break;
    case AWAIT_POLL_REPLY:
        if (type == FT_INFO) {
            m_vr = nextSequence(m_vr);
            m_informationReceived = true;
        } else if (type != FT_RR) {
            resetLink(ERROR);
        }
        break;
    case AWAIT_UA_SNRM:
        if (type == FT_UA && m_linkState == DISCONNECTED) {
            m_linkState = CONNECTED;
            m_linkEstablished = true;
        } else {
            resetLink(ERROR);
        }
        break;
    default:
        break;
    }
}

void SecondaryStation::checkTimeout()
{
    if (m_replyTimeout.notExpired())
        return;
    if (m_awaited == AWAIT_I_REPLY)
        m_vs = (m_vs + sequenceModulus - 1) % sequenceModulus;
    if (m_linkState == ERROR || m_linkState == CONNECTED) {
        ++m_retries;
        if (m_retries < m_maxRetries) {
            m_awaited = AWAIT_NONE;
        } else {
            resetLink(DISCONNECTED);
            m_awaited = STEP_FINISHED;
        }
        return;
    }
    m_awaited = STEP_FINISHED;
}
