#include "comms/link/IpConnection.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/IpMessageAssembler.h"
#include "comms/codec/Rs485Decoder.h"
#include "comms/codec/Rs485Encoder.h"
#include "comms/link/IpProcessor.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "core/settings/Validation.h"
#include "core/threads/Lock.h"
#include "platform/PollFor.h"
#include "platform/Trace.h"
#include "statistics/CommsStatistics.h"

#include <algorithm>
#include <poll.h>

namespace {

bool isBroadcastCode(const DataPacket &message)
{
    return message.getLength() > 0 &&
           (message[0] == CF_FLASHER_SYNCHRONISATION || message[0] == CF_LUMINANCE);
}

uint32_t remainingOf(const Timeout &timeout)
{
    return timeout.isRunning() ? timeout.getRemaining() : UINT32_MAX;
}

bool periodDue(Timer &timer, uint64_t intervalMs)
{
    if (intervalMs == 0 || timer.getElapsedMs() < intervalMs)
        return false;
    timer.start();
    return true;
}

uint32_t periodRemaining(const Timer &timer, uint64_t intervalMs)
{
    if (intervalMs == 0)
        return UINT32_MAX;
    const uint64_t elapsed = timer.getElapsedMs();
    return elapsed >= intervalMs
               ? 0
               : static_cast<uint32_t>(std::min<uint64_t>(intervalMs - elapsed, UINT32_MAX));
}

} // namespace

uint64_t ipbroadcast::periodMs(int mode, int intervalSeconds)
{
    return mode == periodic && intervalSeconds > 0 ? static_cast<uint64_t>(intervalSeconds) * 1000 : 0;
}

IpConnection::IpConnection(const std::string &address, IpProcessor *processor)
    : m_address(address), m_processor(processor)
{
    m_addressValid = parseIpAddressAndPort(m_address, m_hostAddress, m_port);
}

IpConnection::~IpConnection()
{
    if (m_connected.load()) {
        Lock lock(m_lock);
        clearReplyWait();
    }
    m_socket.close();
}

// ---------------------------------------------------------------------------------------------
// Any thread

void IpConnection::setWakeUp(std::function<void()> wakeUp)
{
    Lock lock(m_lock);
    m_wakeUp = std::move(wakeUp);
}

void IpConnection::wake()
{
    if (m_wakeUp)
        m_wakeUp();
}

void IpConnection::send(const DataPacket &message, bool, const std::string &address)
{
    Lock lock(m_lock);
    sendLocked(message, Request::listener);
    // Logged and counted when queued, not when it leaves.
    uint32_t host = 0;
    uint16_t port = 0;
    if (m_connected.load() && m_processor && parseIpAddressAndPort(address, host, port) &&
        address == m_address)
        m_processor->processRequest(m_address, message);
    wake();
}

void IpConnection::sendLocked(const DataPacket &message, Request kind)
{
    m_received.clear();
    m_lastReceived.clear();
    m_lastSent = message;
    m_lastSentKind = kind;
    if (!m_connected.load()) {
        // Nothing can leave: a request of the listener fails at once instead of leaving it waiting.
        if (kind == Request::listener && !isBroadcastCode(message)) {
            ++m_failedRequests;
            countFailure(0);
        }
        return;
    }
    m_sendQueue.pushBack(message);
    if (!isBroadcastCode(message))
        ++m_tries;
}

bool IpConnection::queueBroadcast(const DataPacket &message, const std::string &)
{
    if (message.getLength() == 0)
        return false;
    if (message[0] == CF_FLASHER_SYNCHRONISATION)
        m_flasherQueue.pushBack(message);
    else if (message[0] == CF_LUMINANCE)
        m_luminanceQueue.pushBack(message);
    else
        return false;
    Lock lock(m_lock);
    wake();
    return true;
}

void IpConnection::setReplyTimeout(uint32_t ms)
{
    Lock lock(m_lock);
    m_replyTimer.setDuration(ms);
}

void IpConnection::setKeepAlive(uint32_t ms)
{
    Lock lock(m_lock);
    m_keepAliveEnabled = ms != 0;
    m_keepAliveTimer.setDuration(ms);
    if (!m_keepAliveEnabled)
        m_keepAliveTimer.stop();
}

void IpConnection::setRetries(unsigned retries)
{
    Lock lock(m_lock);
    m_maxTries = retries + 1;
}

void IpConnection::applyBroadcastSettings()
{
    const Configuration *settings = Configuration::getInstance();
    Lock lock(m_lock);
    m_flasherIntervalMs = ipbroadcast::periodMs(settings->getFlasherSyncBroadcast(),
                                                settings->getFlasherSyncBroadcastInterval());
    m_luminanceIntervalMs =
        ipbroadcast::periodMs(settings->getLuminanceBroadcast(), settings->getLuminanceBroadcastInterval());
    m_broadcastMethod = settings->getIPBroadcastMethod();
    m_flasherBright = settings->getFlasherSyncBroadcastDimBright();
    m_luminanceLevel = settings->getLuminanceBroadcastLevel();
    m_luminanceBright = settings->getLuminanceBroadcastDimBright();
    for (auto [timer, interval] : {std::pair{&m_flasherTimer, m_flasherIntervalMs},
                                   std::pair{&m_luminanceTimer, m_luminanceIntervalMs}}) {
        if (interval != 0)
            timer->start();
        else
            timer->stop();
    }
    wake();
}

DataPacket IpConnection::getReceived()
{
    Lock lock(m_lock);
    return m_received;
}

DataPacket IpConnection::getLastSent()
{
    Lock lock(m_lock);
    return m_lastSent;
}

DataPacket IpConnection::getLastReceived()
{
    Lock lock(m_lock);
    return m_lastReceived;
}

void IpConnection::clearReplyWait()
{
    m_replyTimer.stop();
    m_tries = 0;
    m_awaited = Request::none;
}

void IpConnection::countFailure(unsigned attemptRow)
{
    CommsStatistics *statistics = CommsStatistics::getInstance();
    statistics->incrementByName(m_address, CommsStatistics::FailuresToReply);
    statistics->incrementFailureAttemptByName(m_address, static_cast<uint8_t>(attemptRow));
}

// ---------------------------------------------------------------------------------------------
// Station thread

void IpConnection::step(bool active, std::vector<IpStepEvent> &events, int wakeFd, bool mayBeReadable)
{
    {
        Lock lock(m_lock);
        for (; m_failedRequests > 0; --m_failedRequests)
            events.push_back({ipRequestFailed, DataPacket()});
    }
    if (active) {
        switch (m_state) {
        case stateIdle:
            service(events, wakeFd);
            break;
        case stateConnecting:
            continueConnect();
            break;
        default:
            queueDueBroadcasts();
            service(events, wakeFd);
            transmitQueued(events, wakeFd);
            if (m_state == stateConnected && mayBeReadable)
                receive(events);
            break;
        }
    }
}

int IpConnection::getPollFd(short &events) const
{
    events = 0;
    if (!m_socket.isOpen())
        return -1;
    if (m_state == stateConnecting && m_attemptStarted)
        events = POLLOUT;
    else if (m_state == stateConnected)
        events = POLLIN;
    return events != 0 ? m_socket.getHandle() : -1;
}

uint32_t IpConnection::getWaitMs(bool active, uint32_t upTo)
{
    Lock lock(m_lock);
    if (m_failedRequests > 0)
        return 0;
    if (!active)
        return upTo;
    uint32_t wait = upTo;
    if (m_state == stateConnecting)
        wait = std::min(wait, m_attemptStarted ? remainingOf(m_connectTimer) : 0);
    wait = std::min(wait, remainingOf(m_replyTimer));
    wait = std::min(wait, remainingOf(m_insufficientBytesTimer));
    if (m_state == stateIdle && !m_replyTimer.isRunning())
        wait = std::min(wait, remainingOf(m_backOffTimer));
    if (m_state == stateConnected) {
        if (m_keepAliveEnabled)
            wait = std::min(wait, m_keepAliveTimer.isRunning() ? m_keepAliveTimer.getRemaining() : 0);
        if (m_sendQueue.hasItems() || m_flasherQueue.hasItems() || m_luminanceQueue.hasItems())
            wait = 0;
        if (m_broadcastMethod == ipbroadcast::methodTcp) {
            wait = std::min(wait, periodRemaining(m_flasherTimer, m_flasherIntervalMs));
            wait = std::min(wait, periodRemaining(m_luminanceTimer, m_luminanceIntervalMs));
        }
    }
    return wait;
}

void IpConnection::queueDueBroadcasts()
{
    DataPacket flasher, luminance;
    {
        Lock lock(m_lock);
        if (periodDue(m_flasherTimer, m_flasherIntervalMs)) {
            Rs485Encoder(&flasher).encodeIpFlasherSynchronisation(m_flasherBright);
        }
        if (periodDue(m_luminanceTimer, m_luminanceIntervalMs)) {
            const Configuration *settings = Configuration::getInstance();
            m_luminanceLevel = settings->getLuminanceBroadcastLevel();
            m_luminanceBright = settings->getLuminanceBroadcastDimBright();
            Rs485Encoder(&luminance)
                .encodeIpLuminance(m_luminanceBright, static_cast<uint8_t>(m_luminanceLevel));
        }
        if (m_broadcastMethod != ipbroadcast::methodTcp)
            return;
    }
    for (const DataPacket *message : {&flasher, &luminance})
        if (message->getLength() > 0)
            queueBroadcast(*message, m_address);
}

void IpConnection::service(std::vector<IpStepEvent> &events, int wakeFd)
{
    for (ThreadSafeDeQue<DataPacket> *queue : {&m_flasherQueue, &m_luminanceQueue}) {
        DataPacket message;
        if (!queue->front(message))
            continue;
        queue->popFront();
        if (transmit(message, events, wakeFd)) {
            events.push_back({ipBroadcastSent, DataPacket()});
            if (m_processor)
                m_processor->processBroadcast(m_address, message);
        }
    }

    bool timedOut = false;
    bool keepAliveDue = false;
    bool stalled = false;
    {
        Lock lock(m_lock);
        if (m_replyTimer.isRunning() && m_replyTimer.hasExpired()) {
            m_replyTimer.stop();
            timedOut = true;
        }
    }
    if (timedOut)
        onReplyTimeout(events);
    {
        Lock lock(m_lock);
        if (!m_replyTimer.isRunning()) {
            // The end of the back-off only begins a new connect; no request of the listener was
            // waiting on it, so nobody hears of a failure.
            if (m_state == stateIdle && m_backOffTimer.isRunning() && m_backOffTimer.hasExpired()) {
                m_backOffTimer.stop();
                if (m_socket.open(Socket::kindTcp) == 0 || m_socket.isOpen()) {
                    m_state = stateConnecting;
                    m_attemptStarted = false;
                }
            }
            if (!m_keepAliveTimer.isRunning() && m_keepAliveEnabled)
                m_keepAliveTimer.start();
        }
        // A keep-alive falls due only on a live link; one that fell due while the link was down
        // goes out on the first connected step.
        if (m_state == stateConnected && m_keepAliveEnabled && m_keepAliveTimer.isRunning() &&
            m_keepAliveTimer.hasExpired()) {
            m_keepAliveTimer.stop();
            keepAliveDue = true;
        }
        if (m_insufficientBytesTimer.isRunning() && m_insufficientBytesTimer.hasExpired()) {
            m_insufficientBytesTimer.stop();
            stalled = !m_buffer.empty();
        }
    }
    if (keepAliveDue) {
        DataPacket request;
        Rs485Encoder(&request).encodeIpStatusRequest(m_address);
        Lock lock(m_lock);
        sendLocked(request, Request::keepAlive);
        if (m_processor)
            m_processor->processRequest(m_address, request);
    }
    if (stalled) {
        logUnframed(false);
        dropConnection(" reconnect for insufficient Byte Rxd", events);
    }
}

void IpConnection::onReplyTimeout(std::vector<IpStepEvent> &events)
{
    bool retry = false;
    Request awaited = Request::none;
    DataPacket request;
    {
        Lock lock(m_lock);
        countFailure(m_tries > 0 ? m_tries - 1 : 0);
        if (m_tries < m_maxTries) {
            retry = true;
            request = m_lastSent;
            awaited = m_awaited;
        } else {
            awaited = m_awaited;
            clearReplyWait();
        }
    }
    if (retry) {
        Lock lock(m_lock);
        sendLocked(request, awaited == Request::keepAlive ? Request::keepAlive : Request::listener);
        if (m_processor)
            m_processor->processRequest(m_address, request);
        return;
    }
    const Configuration *settings = Configuration::getInstance();
    const bool group = settings->getIPBroadcastMethod() == ipbroadcast::methodUdp &&
                       m_address == settings->getMulticastAddress();
    if (m_processor && !group)
        m_processor->processNotResponding(m_address);
    // Only a request of the listener ends in its reply-failed call; an unanswered keep-alive
    // reconnects without telling it.
    if (awaited == Request::keepAlive)
        reconnect();
    else
        events.push_back({ipReplyFailed, DataPacket()});
}

bool IpConnection::transmit(const DataPacket &message, std::vector<IpStepEvent> &events, int wakeFd)
{
    if (!m_connected.load())
        return false;
    DataPacket frame;
    const bool wrapped = m_converter.wrapMessage(IpMsgConverter::defaultHeader1,
                                                 IpMsgConverter::defaultHeader2, message, frame, false);
    // A frame only partly handed to the socket would leave the stream unreadable: all or nothing.
    const bool sent = wrapped && m_socket.sendAll(frame.getData(), frame.getLength(), sendTimeoutMs, wakeFd);
    if (!isBroadcastCode(message)) {
        Lock lock(m_lock);
        if (sent) {
            m_replyTimer.start();
            m_awaited = m_lastSentKind;
            m_keepAliveTimer.stop();
        } else {
            if (m_lastSentKind == Request::listener) {
                countFailure(m_tries > 0 ? m_tries - 1 : 0);
                events.push_back({ipRequestFailed, DataPacket()});
            }
            clearReplyWait();
        }
    }
    if (wrapped && !sent)
        dropConnection("TCP: send failed", events);
    else if (!wrapped)
        platform::trace("TCP: " + m_converter.getErrorText());
    return sent;
}

void IpConnection::transmitQueued(std::vector<IpStepEvent> &events, int wakeFd)
{
    DataPacket message;
    if (!m_sendQueue.front(message))
        return;
    m_sendQueue.popFront();
    // A keep-alive that leaves is reported as any request is.
    if (transmit(message, events, wakeFd))
        events.push_back({ipPacketSent, DataPacket()});
}

void IpConnection::receive(std::vector<IpStepEvent> &events)
{
    uint8_t chunk[readChunk];
    int total = 0;
    while (total < maxReadPerStep && m_state == stateConnected) {
        if (!m_socket.isReadable())
            return;
        const int count = m_socket.receive(chunk, readChunk);
        if (count == 0) {
            // Readable with nothing to read: the peer closed or reset the connection.
            if (!m_buffer.empty())
                logUnframed(false);
            dropConnection("TCP: TCP connection closed by server", events);
            return;
        }
        total += count;
        m_buffer.append(reinterpret_cast<const char *>(chunk), static_cast<std::size_t>(count));
        processFrames(events);
    }
}

void IpConnection::processFrames(std::vector<IpStepEvent> &events)
{
    // Every whole frame is handled now; what is left is the start of one frame, never more than
    // the longest frame can be, so the buffer stays small whatever the peer sends.
    while (m_buffer.size() >= IpMessageAssembler::lengthFieldSize) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(m_buffer.data());
        const uint32_t declared = static_cast<uint32_t>(bytes[0]) << 24 |
                                  static_cast<uint32_t>(bytes[1]) << 16 |
                                  static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
        if (declared > IpMessageAssembler::maxDeclaredLength) {
            // No frame can be that long: the stream cannot be followed any further.
            logUnframed(true);
            dropConnection("TCP: frame length out of range", events);
            return;
        }
        IpMessageAssembler assembler;
        std::string frame;
        bool atEnd = false;
        if (!assembler.assemble(m_buffer, frame, atEnd))
            break;
        m_buffer.erase(0, frame.size());
        {
            Lock lock(m_lock);
            m_insufficientBytesTimer.stop();
        }
        handleFrame(
            DataPacket(reinterpret_cast<const uint8_t *>(frame.data()), static_cast<int>(frame.size())),
            events);
        if (m_state != stateConnected)
            return;
    }
    Lock lock(m_lock);
    if (m_buffer.empty())
        m_insufficientBytesTimer.stop();
    else if (!m_insufficientBytesTimer.isRunning())
        m_insufficientBytesTimer.start();
}

void IpConnection::handleFrame(const DataPacket &frame, std::vector<IpStepEvent> &events)
{
    DataPacket message;
    uint8_t header1 = 0, header2 = 0;
    if (!m_converter.unwrapMessage(frame, message, header1, header2, false)) {
        // Logged as it came, so the engineer sees what the device sent; nothing for the manager.
        if (m_processor)
            m_processor->processReceived(m_address, frame, true, false);
        return;
    }
    const bool valid = m_processor ? m_processor->processReceived(m_address, message, false, false) : true;

    Lock lock(m_lock);
    m_received = message;
    if (!valid) {
        events.push_back({ipMessageReceived, message});
        return;
    }
    CommsStatistics *statistics = CommsStatistics::getInstance();
    if (m_replyTimer.isRunning()) {
        m_lastReceived = message;
        if (!Rs485Decoder::isReplyTo(m_lastSent, message, true))
            return;
        statistics->incrementReplyAttemptByName(m_address, static_cast<int>(m_tries > 0 ? m_tries - 1 : 0));
        statistics->incrementByName(m_address, CommsStatistics::PacketsReplyOK);
        statistics->incrementMessageByName(m_address, message[0]);
        clearReplyWait();
        m_keepAliveTimer.stop();
        // The answer to a keep-alive is reported as any reply is.
        events.push_back({ipReplyReceived, message});
        return;
    }
    statistics->incrementMessageByName(m_address, message[0]);
    events.push_back({ipMessageReceived, message});
}

void IpConnection::logUnframed(bool garbage)
{
    if (!m_processor || m_buffer.empty())
        return;
    const int length = static_cast<int>(std::min<std::size_t>(m_buffer.size(), DataPacket::capacity));
    m_processor->processReceived(
        m_address, DataPacket(reinterpret_cast<const uint8_t *>(m_buffer.data()), length), garbage, !garbage);
}

void IpConnection::dropConnection(const char *why, std::vector<IpStepEvent> &events)
{
    platform::trace(why);
    {
        Lock lock(m_lock);
        if (m_awaited == Request::listener && m_replyTimer.isRunning()) {
            countFailure(m_tries > 0 ? m_tries - 1 : 0);
            events.push_back({ipRequestFailed, DataPacket()});
        }
        clearReplyWait();
        m_insufficientBytesTimer.stop();
    }
    m_socket.close();
    m_buffer.clear();
    m_state = stateIdle;
    m_backOffTimer.start();
    reportState(false);
}

void IpConnection::disconnect()
{
    {
        Lock lock(m_lock);
        clearReplyWait();
        m_backOffTimer.stop();
        m_insufficientBytesTimer.stop();
    }
    m_socket.close();
    m_buffer.clear();
    m_state = stateIdle;
    m_attemptStarted = false;
    reportState(false);
}

void IpConnection::reconnect()
{
    if (m_connected.load())
        disconnect();
    platform::trace("TCP: connection closed by server (idle timeout)");
    m_state = stateIdle;
    connect();
}

bool IpConnection::connect()
{
    if (m_state == stateIdle) {
        if (m_socket.open(Socket::kindTcp) != 0 && !m_socket.isOpen())
            return m_connected.load();
        m_state = stateConnecting;
        m_attemptStarted = false;
        beginAttempt();
    }
    return m_connected.load();
}

void IpConnection::beginAttempt()
{
    if (!m_addressValid) {
        m_state = stateIdle;
        m_backOffTimer.stop();
        m_socket.close();
        ++m_finishedAttempts;
        return;
    }
    Signaller::getInstance()->signalIpConnecting(m_address);
    if (!m_socket.isOpen())
        m_socket.open(Socket::kindTcp);
    m_attemptStarted = true;
    switch (m_socket.beginConnect(m_hostAddress, m_port)) {
    case Socket::ConnectProgress::connected:
        connected();
        break;
    case Socket::ConnectProgress::inProgress:
        m_connectTimer.start();
        break;
    case Socket::ConnectProgress::failed:
        failedAttempt();
        break;
    }
}

void IpConnection::continueConnect()
{
    if (!m_attemptStarted) {
        beginAttempt();
        return;
    }
    short events = 0;
    const int fd = getPollFd(events);
    pollfd poller{fd, events, 0};
    if (fd >= 0 && platform::pollFor(&poller, 1, std::chrono::milliseconds(0)) > 0 && poller.revents != 0) {
        if (m_socket.finishConnect())
            connected();
        else
            failedAttempt();
    } else if (m_connectTimer.hasExpired()) {
        failedAttempt();
    }
}

void IpConnection::failedAttempt()
{
    ++m_finishedAttempts;
    m_attemptStarted = false;
    m_connectTimer.stop();
    // A socket whose connect failed cannot be used again: the next attempt has a new one.
    m_socket.close();
    if (++m_connectAttempts < maxConnectAttempts) {
        Signaller::getInstance()->signalIpDisconnected(m_address);
        return;
    }
    m_connectAttempts = 0;
    m_state = stateIdle;
    m_backOffTimer.start();
    reportState(false);
}

void IpConnection::connected()
{
    ++m_finishedAttempts;
    m_connectTimer.stop();
    m_state = stateConnected;
    m_backOffTimer.stop();
    m_buffer.clear();
    reportState(true);
}

void IpConnection::reportState(bool up)
{
    // The devices learn the new state before anyone asking the connection does, and the window
    // hears of it last, so whoever sees the connection up also sees its devices connected.
    if (m_processor)
        m_processor->processConnectionState(m_address, up);
    m_connected.store(up);
    if (up)
        Signaller::getInstance()->signalIpConnected(m_address);
    else
        Signaller::getInstance()->signalIpDisconnected(m_address);
}

// ---------------------------------------------------------------------------------------------
// UDP multicast

namespace {

bool sendDatagram(const DataPacket &message, uint32_t group, uint16_t port)
{
    Socket socket(Socket::kindUdp);
    IpMsgConverter converter;
    DataPacket frame;
    bool sent = false;
    if (converter.wrapMessage(IpMsgConverter::defaultHeader1, IpMsgConverter::defaultHeader2, message, frame,
                              false) &&
        socket.setMulticastLocal() && socket.setMulticastMembership(group, true)) {
        sent = socket.sendTo(frame.getData(), frame.getLength(), group, port);
        socket.setMulticastMembership(group, false);
    }
    return sent;
}

bool sendAndSignal(const DataPacket &message, uint32_t group, uint16_t port, bool silent)
{
    const bool sent = sendDatagram(message, group, port);
    if (!sent)
        platform::trace("UDP: broadcast not sent");
    if (!silent) {
        if (sent)
            Signaller::getInstance()->signalSequenceComplete();
        else
            Signaller::getInstance()->signalSequenceAborted();
    }
    return sent;
}

} // namespace

bool sendIpBroadcast(const DataPacket &message, const std::string &address, bool silent)
{
    uint32_t group = 0;
    uint16_t port = 0;
    if (!parseIpAddressAndPort(address, group, port))
        parseIpAddressAndPort(Configuration::defaultMulticastAddress, group, port);
    return sendAndSignal(message, group, port, silent);
}

bool sendIpDatagram(const DataPacket &message, const std::string &address)
{
    uint32_t group = 0;
    uint16_t port = 0;
    if (!parseIpAddressAndPort(address, group, port))
        return false;
    return sendAndSignal(message, group, port, false);
}
