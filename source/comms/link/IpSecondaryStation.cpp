/*
 * Drives one connection, or two when a second address is given, from a single station thread. run
 * loops: it takes the connect and disconnect requests, steps each link, dispatches that link's
 * events to the driver's notifications with no station lock held, checks the driver's timer, and
 * then polls until work or the nearest time-out. Slots on other threads take the station lock, set
 * request flags or forward to the connections, and signal the wake eventfd so that the thread
 * looks again. Each Link's recorded and pending flags track whether the station's own connect
 * holds, or is still awaiting an answer.
 */
#include "comms/link/IpSecondaryStation.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/Rs485Decoder.h"
#include "comms/link/IpProcessor.h"
#include "core/settings/Configuration.h"
#include "core/settings/Validation.h"
#include "core/threads/Lock.h"
#include "platform/PollFor.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Adds one to the eventfd counter so that a poll on it sees POLLIN. A negative descriptor is
// ignored, and the result of the write is not looked at.
void signalFd(int fd)
{
    if (fd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

// One read of an eventfd returns and resets its whole counter, so any number of signals is cleared
// at once. The descriptors are non-blocking, so an unsignalled one returns at once.
void drainFd(int fd)
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t drained = ::read(fd, &value, sizeof value);
}

} // namespace

IpSecondaryStation::IpSecondaryStation(const std::string &address, IpProcessor *processor,
                                       SettingsEvent *mainEvent, NotificationSink *mainWindow)
    : IpSecondaryStation(address, noSecondAddress, processor, mainEvent, mainWindow)
{
}

IpSecondaryStation::IpSecondaryStation(const std::string &mainAddress, const std::string &secondAddress,
                                       IpProcessor *processor, SettingsEvent *mainEvent,
                                       NotificationSink *mainWindow)
    : CommsDriver(mainEvent, mainWindow), m_mainAddress(mainAddress), m_secondAddress(secondAddress),
      m_dual(secondAddress != noSecondAddress), m_processor(processor)
{
    // m_wakeFd ends the poll in waitForWork. m_stopFd is handed to each step, where a stop breaks
    // off a send that is waiting for room.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    makeLink(m_main, m_mainAddress);
    if (m_dual)
        makeLink(m_second, m_secondAddress);
    // The connections get the current configuration before any thread steps them.
    applySettingsAndSignal();
}

IpSecondaryStation::~IpSecondaryStation()
{
    // The thread is ended before the connections it steps are destroyed. The descriptors it polls
    // are closed only after that.
    stopAndWait();
    m_main.recorded = false;
    m_second.recorded = false;
    m_main.connection.reset();
    m_second.connection.reset();
    for (const int fd : {m_wakeFd, m_stopFd})
        if (fd >= 0)
            ::close(fd);
}

void IpSecondaryStation::makeLink(Link &link, const std::string &address)
{
    link.connection = std::make_unique<IpConnection>(address, m_processor);
    // A send on the connection from any thread then signals the wake eventfd.
    link.connection->setWakeUp([this] { wake(); });
}

std::vector<IpSecondaryStation::Link *> IpSecondaryStation::links()
{
    // The main link always comes first; the second is added only when the station is dual and that
    // link was made.
    std::vector<Link *> result{&m_main};
    if (m_dual && m_second.connection)
        result.push_back(&m_second);
    return result;
}

void IpSecondaryStation::wake()
{
    signalFd(m_wakeFd);
}

void IpSecondaryStation::wakeUp()
{
    wake();
}

void IpSecondaryStation::onTimerStarted()
{
    wake();
}

void IpSecondaryStation::requestStopAndWake()
{
    requestStop();
    // The stop flag is set before either descriptor is signalled, so the woken thread sees it in
    // its loop test. m_stopFd is drained only when a run starts, so it stays readable until the
    // thread ends.
    signalFd(m_stopFd);
    wake();
}

bool IpSecondaryStation::stop(uint32_t timeoutMs)
{
    if (isRunning())
        requestStopAndWake();
    return CommsDriver::stop(timeoutMs);
}

// ---------------------------------------------------------------------------------------------
// Slots (any thread)

IpConnection *IpSecondaryStation::connectionFor(const std::string &addressText)
{
    // The text must match exactly; any other text finds no connection, and the message is dropped
    // without notice.
    if (addressText == m_mainAddress)
        return m_main.connection.get();
    if (m_dual && addressText == m_secondAddress)
        return m_second.connection.get();
    return nullptr;
}

void IpSecondaryStation::send(const DataPacket &packet, bool expectReply, const std::string &addressText)
{
    Lock lock(m_stationLock);
    uint32_t host = 0;
    uint16_t port = 0;
    if (!parseIpAddressAndPort(addressText, host, port))
        return;
    if (IpConnection *connection = connectionFor(addressText))
        connection->send(packet, expectReply, addressText);
}

void IpSecondaryStation::sendBroadcast(const DataPacket &packet, bool silent)
{
    bool sent = false;
    {
        Lock lock(m_stationLock);
        const Configuration *settings = Configuration::getInstance();
        // Only the UDP method sends from here. The message is accounted to the processor under the
        // group's text and then sent as one multicast datagram.
        if (settings->getIPBroadcastMethod() == ipbroadcast::methodUdp) {
            const std::string group = settings->getMulticastAddress();
            if (m_processor)
                m_processor->processBroadcast(group, packet);
            sent = sendIpBroadcast(packet, group, silent);
        }
    }
    // A broadcast that did not leave (the TCP method sends none from here) is a failure to the
    // listener, never "sent".
    if (sent)
        notifyBroadcastSent();
    else
        notifyReplyFailed();
}

void IpSecondaryStation::sendBroadcastTo(const DataPacket &packet, const std::string &addressText)
{
    bool queued = false;
    {
        Lock lock(m_stationLock);
        uint32_t host = 0;
        uint16_t port = 0;
        if (Configuration::getInstance()->getIPBroadcastMethod() == ipbroadcast::methodTcp &&
            parseIpAddressAndPort(addressText, host, port)) {
            if (IpConnection *connection = connectionFor(addressText))
                queued = connection->queueBroadcast(packet, addressText);
        }
    }
    if (queued)
        notifyBroadcastSent();
    else
        notifyReplyFailed();
}

void IpSecondaryStation::setRetries(int retries)
{
    Lock lock(m_stationLock);
    for (Link *link : links())
        link->connection->setRetries(static_cast<unsigned>(std::max(retries, 0)));
}

void IpSecondaryStation::setReplyTimeout(uint32_t ms)
{
    Lock lock(m_stationLock);
    for (Link *link : links())
        link->connection->setReplyTimeout(ms);
}

void IpSecondaryStation::setKeepAlivePeriod(uint32_t ms)
{
    Lock lock(m_stationLock);
    for (Link *link : links())
        link->connection->setKeepAlive(ms);
}

uint64_t IpSecondaryStation::applySettingsAndSignal()
{
    Lock lock(m_stationLock);
    const Configuration *settings = Configuration::getInstance();
    // The reply timeout is taken as milliseconds, with negatives clamped to 0.
    setReplyTimeout(static_cast<uint32_t>(std::max(settings->getIPReplyTimeout(), 0)));
    // The keep-alive setting is in seconds, so 300 gives 300000 ms; negatives become 0.
    setKeepAlivePeriod(static_cast<uint32_t>(std::max(settings->getKeepAliveTimeout(), 0)) * 1000U);
    setRetries(settings->getIPRetries());
    for (Link *link : links())
        link->connection->applyBroadcastSettings();
    // Nobody waits for an IP station to apply its settings.
    return 0;
}

void IpSecondaryStation::applySettings()
{
    applySettingsAndSignal();
}

void IpSecondaryStation::getLastReceived(DataPacket &packet)
{
    Lock lock(m_stationLock);
    // Only the main link's last message is reported, even when the station is dual.
    packet = m_main.connection->getLastReceived();
}

void IpSecondaryStation::getLastSent(DataPacket &packet)
{
    Lock lock(m_stationLock);
    packet = m_main.connection->getLastSent();
}

void IpSecondaryStation::onUnsolicitedMessage(const DataPacket &packet)
{
    const Rs485Decoder decoder(&packet, true);
    // Status replies are also kept for popStatusReply, at most maxStatusReplies of them, with the
    // oldest dropped first. Every unsolicited message still goes on to the driver.
    if (decoder.getControlField(true) == CF_STATUS_REPLY) {
        Lock lock(m_stationLock);
        if (m_statusReplies.size() >= maxStatusReplies)
            m_statusReplies.pop_front();
        m_statusReplies.push_back(packet);
    }
    CommsDriver::onUnsolicitedMessage(packet);
}

void IpSecondaryStation::connect()
{
    Lock lock(m_stationLock);
    m_connectRequested = true;
    // A newer connect cancels a disconnect the thread has not yet taken.
    m_disconnectRequested = false;
    wake();
}

void IpSecondaryStation::disconnect()
{
    Lock lock(m_stationLock);
    m_connectRequested = false;
    // The links stop counting as held by the station at once. The sockets are closed by the
    // thread, or below when no thread runs.
    for (Link *link : links())
        link->recorded = false;
    if (isRunning()) {
        m_disconnectRequested = true;
        wake();
        return;
    }
    // No thread to hand it to: nothing else touches the connections now.
    for (Link *link : links()) {
        link->pending = false;
        link->connection->disconnect();
    }
}

bool IpSecondaryStation::isDual()
{
    Lock lock(m_stationLock);
    return m_dual;
}

bool IpSecondaryStation::isMainConnected()
{
    Lock lock(m_stationLock);
    return m_main.connection->isConnected();
}

bool IpSecondaryStation::isSecondConnected()
{
    Lock lock(m_stationLock);
    return m_dual && m_second.connection && m_second.connection->isConnected();
}

std::string IpSecondaryStation::getMainAddress()
{
    Lock lock(m_stationLock);
    return m_mainAddress;
}

std::string IpSecondaryStation::getSecondAddress()
{
    Lock lock(m_stationLock);
    return m_secondAddress;
}

bool IpSecondaryStation::popStatusReply(DataPacket &packet)
{
    Lock lock(m_stationLock);
    if (m_statusReplies.empty())
        return false;
    packet = m_statusReplies.front();
    m_statusReplies.pop_front();
    return true;
}

void IpSecondaryStation::clearStatusReplies()
{
    Lock lock(m_stationLock);
    m_statusReplies.clear();
}

// ---------------------------------------------------------------------------------------------
// The station's thread

int IpSecondaryStation::run()
{
    // The stop of an earlier run is over.
    drainFd(m_stopFd);
    // Settings are reapplied on every start, so changes made while stopped take effect.
    applySettingsAndSignal();
    std::vector<IpStepEvent> events;
    while (!isStopRequested()) {
        handleRequests();
        for (Link *link : links()) {
            events.clear();
            stepLink(*link, events);
            // Callbacks with no station lock held.
            dispatch(*link->connection, events);
            checkTimer();
        }
        waitForWork();
    }
    return 0;
}

void IpSecondaryStation::handleRequests()
{
    bool connectNow = false;
    bool disconnectNow = false;
    {
        Lock lock(m_stationLock);
        // Both flags are read and cleared in one locked step, so a request made while the links
        // are handled waits for the next pass and is not lost.
        std::swap(connectNow, m_connectRequested);
        std::swap(disconnectNow, m_disconnectRequested);
    }
    for (Link *link : links()) {
        IpConnection &connection = *link->connection;
        if (disconnectNow) {
            link->pending = false;
            connection.disconnect();
        }
        if (connectNow) {
            // Records the finished-attempt count now; stepLink sees the answer when this count
            // moves. connect returns true when the link is already up, and then nothing is
            // pending.
            link->attemptsAtRequest = connection.getFinishedAttempts();
            link->recorded = connection.connect();
            link->pending = !link->recorded;
        }
    }
}

void IpSecondaryStation::stepLink(Link &link, std::vector<IpStepEvent> &events)
{
    IpConnection &connection = *link.connection;
    // A link is stepped as active while the station holds it or awaits its connect; otherwise it
    // only reports requests that could not leave.
    connection.step(link.recorded || link.pending, events, m_stopFd, link.mayBeReadable);
    // For example, if attemptsAtRequest was 3 and a failed attempt makes the count 4, pending
    // clears, recorded becomes false and the connection is closed, so it stays inactive until the
    // next connect.
    if (!link.pending || connection.getFinishedAttempts() == link.attemptsAtRequest)
        return;
    // The station's connect has its answer: a connection that failed it is left alone until the
    // next connect of the station.
    link.pending = false;
    link.recorded = connection.isConnected();
    if (!link.recorded)
        connection.disconnect();
}

void IpSecondaryStation::dispatch(IpConnection &connection, const std::vector<IpStepEvent> &events)
{
    for (const IpStepEvent &event : events) {
        switch (event.outcome) {
        case ipBroadcastSent:
            notifyBroadcastSent();
            break;
        case ipPacketSent:
            notifyPacketSent();
            break;
        case ipMessageReceived:
            onUnsolicitedMessage(event.message);
            break;
        case ipReplyFailed:
            // The link is reset before the listener hears of the failure.
            connection.reconnect();
            notifyReplyFailed();
            break;
        case ipReplyReceived:
            notifyReplyReceived(event.message);
            break;
        case ipRequestFailed:
            notifyReplyFailed();
            break;
        case ipNothing:
            break;
        }
    }
}

void IpSecondaryStation::waitForWork()
{
    uint32_t waitMs = idleWaitMs;
    pollfd fds[3];
    Link *polled[3] = {};
    nfds_t count = 0;
    // Slot 0 is always the wake descriptor, and each link adds at most one socket, so three
    // entries suffice.
    fds[count++] = {m_wakeFd, POLLIN, 0};
    for (Link *link : links()) {
        const bool active = link->recorded || link->pending;
        // This resets to true, so a link that is not polled, or a poll that fails, still has its
        // socket looked at.
        link->mayBeReadable = true;
        waitMs = std::min(waitMs, link->connection->getWaitMs(active, idleWaitMs));
        short events = 0;
        const int fd = active ? link->connection->getPollFd(events) : -1;
        if (fd >= 0) {
            polled[count] = link;
            fds[count++] = {fd, events, 0};
        }
    }
    if (isTimerRunning())
        waitMs = std::min(waitMs, getTimerRemaining());
    // A zero wait or a stop returns at once, so the loop steps again or exits without polling.
    if (waitMs == 0 || isStopRequested())
        return;
    const int ready = platform::pollFor(fds, count, std::chrono::milliseconds(waitMs));
    if (ready > 0 && fds[0].revents != 0)
        drainFd(m_wakeFd);
    // An idle pass then costs no look at the sockets.
    if (ready >= 0) {
        // The loop starts at 1 to skip the wake descriptor. A link whose socket reported nothing
        // is not read on its next step.
        for (nfds_t i = 1; i < count; ++i)
            polled[i]->mayBeReadable = fds[i].revents != 0;
    }
}
