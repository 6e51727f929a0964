#include "comms/link/Rs485Driver.h"

#include "comms/link/FrameReceiver.h"

#include "comms/codec/ControlField.h"
#include "comms/codec/Rs485Decoder.h"
#include "comms/codec/Rs485Encoder.h"
#include "core/log/LinkType.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Lock.h"
#include "platform/SerialLine.h"
#include "platform/TimerSlack.h"
#include "platform/Trace.h"
#include "statistics/CommsStatistics.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int frameLength = Rs485Decoder::serialFrameLength;
constexpr int defaultBaudRate = 2400;
constexpr uint32_t readIntervalNonBlocking = 0xFFFFFFFFu;
// Tester modes in which the periodic broadcasts stay off.
constexpr int modeFiveByteMonitor = 5;
constexpr int modeLcc = 2;
// A broadcast is followed by this many bit times (divided by the baud rate, in ms) of quiet line.
constexpr uint32_t broadcastQuietBitsMs = 55000;
constexpr uint32_t closedPortPauseMs = 1;
constexpr uint32_t timerSlackPerResolutionUs = 50;

bool isRestartFrame(const DataPacket &packet)
{
    return packet.getLength() == frameLength && packet[1] == CF_MULTI_MESSAGE_COMPLETE && packet[2] == 0 &&
           packet[3] == 0;
}

bool isMultiMessage(uint8_t code)
{
    return code == CF_MULTI_MESSAGE_INCOMPLETE || code == CF_MULTI_MESSAGE_COMPLETE;
}

uint32_t nonNegative(int value)
{
    return value < 0 ? 0u : static_cast<uint32_t>(value);
}

} // namespace

Rs485Driver::Rs485Driver(FrameReceiver *receiver, SettingsEvent *mainEvent, NotificationSink *mainWindow,
                         std::unique_ptr<platform::SerialLine> line)
    : CommsDriver(mainEvent, mainWindow),
      m_port(1, defaultBaudRate, 8, 2, 0, 0, 25, 7, SerialPort::controlEnable, SerialPort::controlEnable,
             true, false, false, std::move(line)),
      m_receiver(receiver)
{
}

Rs485Driver::~Rs485Driver()
{
    stopAndWait();
}

bool Rs485Driver::stop(uint32_t timeoutMs)
{
    if (isRunning()) {
        requestStop();
        {
            std::lock_guard<std::mutex> lock(m_pauseMutex);
        }
        m_pauseWake.notify_all();
        m_port.interrupt();
    }
    return CommsDriver::stop(timeoutMs);
}

// ---------------------------------------------------------------------------------------------
// Operations of other threads

void Rs485Driver::send(const DataPacket &packet, bool expectReply, const std::string &)
{
    {
        Lock lock(m_driverLock);
        m_outgoing = packet;
        m_expectReply = expectReply;
        m_outgoingGeneration = m_generation.load();
    }
    m_events.setEvent(eventTransmitRequest);
    wakeForRequest();
}

void Rs485Driver::sendBroadcast(const DataPacket &packet, bool)
{
    {
        Lock lock(m_driverLock);
        m_outgoing = packet;
        m_outgoingGeneration = m_generation.load();
    }
    m_events.setEvent(eventTransmitBroadcast);
    wakeForRequest();
}

void Rs485Driver::sendBroadcastTo(const DataPacket &, const std::string &) {}

void Rs485Driver::setRetries(int retries)
{
    Lock lock(m_driverLock);
    m_tries = std::clamp(retries, 0, INT_MAX - 1) + 1;
    ++m_triesGiven;
}

void Rs485Driver::setReplyTimeout(uint32_t ms)
{
    Lock lock(m_driverLock);
    m_replyTimeoutMs = ms;
    ++m_replyTimeoutGiven;
}

int Rs485Driver::getRetries()
{
    Lock lock(m_driverLock);
    return m_tries - 1;
}

uint32_t Rs485Driver::getReplyTimeout()
{
    Lock lock(m_driverLock);
    return m_replyTimeoutMs;
}

bool Rs485Driver::start(int priority)
{
    // The thread's first pass applies the settings: as asked for now.
    markSettingsRequest();
    return CommsDriver::start(priority);
}

uint64_t Rs485Driver::applySettingsAndSignal()
{
    markSettingsRequest();
    const uint64_t generation = requestSignal();
    m_events.setEvent(eventApplySettings);
    wakeForRequest();
    return generation;
}

void Rs485Driver::applySettings()
{
    markSettingsRequest();
    m_events.setEvent(eventApplySettings);
    wakeForRequest();
}

void Rs485Driver::markSettingsRequest()
{
    Lock lock(m_driverLock);
    m_triesGivenAtRequest = m_triesGiven;
    m_replyTimeoutGivenAtRequest = m_replyTimeoutGiven;
}

void Rs485Driver::onTimerStarted()
{
    m_port.interrupt();
}

void Rs485Driver::wakeForRequest()
{
    m_requestWaiting.store(true);
    m_port.interrupt();
}

void Rs485Driver::getLastReceived(DataPacket &packet)
{
    Lock lock(m_driverLock);
    packet = m_lastReceived;
}

void Rs485Driver::getLastSent(DataPacket &packet)
{
    Lock lock(m_driverLock);
    packet = m_lastSent;
}

bool Rs485Driver::hadLineError()
{
    Lock lock(m_driverLock);
    return m_lineErrorResult;
}

bool Rs485Driver::isMultiMessageRestart()
{
    return m_multiMessageRestart.load();
}

void Rs485Driver::clearMultiMessageRestart()
{
    m_multiMessageRestart.store(false);
}

void Rs485Driver::withdrawRequests()
{
    // Waits for a transmission or a notice under way; what was handed over before is stale from
    // here on, and the thread drops it when it comes to it.
    std::lock_guard<std::mutex> handOver(m_handOver);
    m_generation.fetch_add(1);
}

void Rs485Driver::dropWithdrawnExchange()
{
    const uint64_t current = m_generation.load();
    if (m_exchangeGeneration == current)
        return;
    m_exchangeGeneration = current;
    m_replyTimeout.stop();
    m_attemptCounter = 0;
    m_multiMessageRetryCounter = 0;
    m_multiMessageRestart.store(false);
}

// ---------------------------------------------------------------------------------------------
// Line timing

uint32_t Rs485Driver::bitsPerCharacter(int dataBits, int parity, int stopBits)
{
    return static_cast<uint32_t>(platform::bitsPerCharacter(std::clamp(dataBits, 5, 8), parity, stopBits));
}

uint32_t Rs485Driver::transmitTimeMs(int bytes, uint32_t bitsPerCharacter, int baudRate)
{
    const uint64_t baud = baudRate > 0 ? static_cast<uint64_t>(baudRate) : defaultBaudRate;
    return static_cast<uint32_t>(static_cast<uint64_t>(std::max(bytes, 0)) * bitsPerCharacter * 1000 / baud +
                                 5);
}

uint32_t Rs485Driver::writeTimeoutMs(uint32_t bitsPerCharacter, int baudRate)
{
    return transmitTimeMs(63, bitsPerCharacter, baudRate);
}

// ---------------------------------------------------------------------------------------------
// The run loop

int Rs485Driver::run()
{
    platform::setCurrentThreadTimerSlack(
        std::clamp(Configuration::getInstance()->getTimerResolution(), 1, 20) * timerSlackPerResolutionUs);
    applyDriverSettings();
    while (!isStopRequested()) {
        if (!m_replyTimeout.isRunning())
            sendDueBroadcasts();

        int event = -1;
        // Cleared before the look, so a request raised meanwhile is seen by this pass or the next.
        m_requestWaiting.store(false);
        const bool requested = m_events.wait(0, event);
        if (requested)
            m_requestWaiting.store(true); // others may be waiting behind it
        if (requested) {
            if (event == eventApplySettings) {
                uint64_t generation = 0;
                const bool signal = takePendingSignal(generation);
                applyDriverSettings();
                if (signal)
                    completeSignal(generation);
            } else if (event == eventTransmitRequest) {
                DataPacket packet;
                bool expectReply = false;
                uint64_t generation = 0;
                {
                    Lock lock(m_driverLock);
                    packet = m_outgoing;
                    expectReply = m_expectReply;
                    generation = m_outgoingGeneration;
                }
                std::lock_guard<std::mutex> handOver(m_handOver);
                dropWithdrawnExchange();
                // A withdrawn request is not sent; a current one begins a new exchange.
                if (generation == m_generation.load()) {
                    m_attemptCounter = 0;
                    m_exchangeWritten = false;
                    m_exchangeGeneration = generation;
                    transmitRequest(packet, expectReply, true);
                }
            } else if (event == eventTransmitBroadcast) {
                DataPacket packet;
                uint64_t generation = 0;
                {
                    Lock lock(m_driverLock);
                    packet = m_outgoing;
                    generation = m_outgoingGeneration;
                }
                std::lock_guard<std::mutex> handOver(m_handOver);
                if (generation == m_generation.load())
                    transmitBroadcast(packet, true);
            }
        }

        checkTimeouts();
        receive();
        interPacketPause();
        checkTimer();
        if (!m_port.isOpen()) {
            // A port that went away, or could not be opened, is looked for again now and then, so
            // that work goes on by itself when the device comes back.
            if (isLookDue())
                openPort(false);
            pause(std::chrono::milliseconds(closedPortPauseMs));
        }
    }
    m_port.setDtr(false);
    m_port.setRts(false);
    m_port.close();
    m_replyTimeout.stop();
    abandonPendingSignal();
    return 0;
}

void Rs485Driver::pause(std::chrono::microseconds duration)
{
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, duration, [this] { return isStopRequested(); });
}

// ---------------------------------------------------------------------------------------------
// Settings

void Rs485Driver::applyDriverSettings()
{
    // An awaited reply is given up without a callback.
    m_replyTimeout.stop();
    dropHeldEcho();
    m_attemptCounter = 0;
    m_exchangeWritten = false;
    m_flasherDue = false;
    m_luminanceDue = false;

    m_commsMode = Configuration::getInstance()->getCommsMode();
    m_testerMode = Configuration::getInstance()->getMode();
    const int baud = Configuration::getInstance()->getBaudRate();
    m_baudRate = baud > 0 ? baud : defaultBaudRate;
    const uint8_t dataBits =
        static_cast<uint8_t>(std::clamp<int>(Configuration::getInstance()->getDataBits(), 5, 8));
    const uint8_t parity = Configuration::getInstance()->getParity();
    const uint8_t stopBits = Configuration::getInstance()->getStopBits();
    m_bitsPerCharacter = bitsPerCharacter(dataBits, parity, stopBits);

    // A port that is not open (never opened, refused, or gone) is tried again at every application.
    const bool changed = Configuration::getInstance()->isSerialChanged() || m_firstApplication;
    if (changed || !m_port.isOpen()) {
        m_firstApplication = false;
        // New settings: a port that still cannot be opened is told again, even for the same reason.
        if (changed)
            m_portReported = false;
        m_port.close();
        int dtrControl = SerialPort::controlDisable;
        int rtsControl = SerialPort::controlDisable;
        if (m_commsMode == commsModeRs485) {
            dtrControl = SerialPort::controlEnable;
            rtsControl = SerialPort::controlToggle;
        } else if (m_commsMode == commsModeModem) {
            dtrControl = SerialPort::controlEnable;
            rtsControl = SerialPort::controlEnable;
        }
        m_port.configure(Configuration::getInstance()->getPort(), baud, dataBits, parity, stopBits, 0,
                         writeTimeoutMs(m_bitsPerCharacter, m_baudRate), readIntervalNonBlocking, dtrControl,
                         rtsControl, false, false, false);
        openPort(true);
        Configuration::getInstance()->setSerialChanged(false);
    }

    const int retries = std::clamp(Configuration::getInstance()->getSerialRetries(), 0, INT_MAX - 1);
    uint32_t replyTimeout = nonNegative(Configuration::getInstance()->getSerialReplyTimeout());
    if (m_commsMode == commsModeModem)
        replyTimeout += nonNegative(Configuration::getInstance()->getModemLinkTimeout());
    m_interCharacterTimeoutUs =
        std::min<uint32_t>(nonNegative(Configuration::getInstance()->getInterCharacterTimeout()), 60000) *
        1000;
    m_interPacketDelayMs = nonNegative(Configuration::getInstance()->getInterPacketDelay());

    const bool broadcastsAllowed = m_testerMode != modeFiveByteMonitor && m_testerMode != modeLcc;
    const uint32_t flasherPeriod =
        broadcastsAllowed && Configuration::getInstance()->getFlasherSyncBroadcast() == 0
            ? nonNegative(Configuration::getInstance()->getFlasherSyncBroadcastInterval()) * 1000
            : 0;
    const uint32_t luminancePeriod =
        broadcastsAllowed && Configuration::getInstance()->getLuminanceBroadcast() == 0
            ? nonNegative(Configuration::getInstance()->getLuminanceBroadcastInterval()) * 1000
            : 0;
    {
        Lock lock(m_driverLock);
        // What another thread gave after it asked for these settings stands (a seek's single try,
        // a fast poll's time-out): the settings never overtake a later call.
        if (m_triesGiven == m_triesGivenAtRequest)
            m_tries = retries + 1;
        if (m_replyTimeoutGiven == m_replyTimeoutGivenAtRequest)
            m_replyTimeoutMs = replyTimeout;
        m_flasherPeriodMs = flasherPeriod;
        m_luminancePeriodMs = luminancePeriod;
    }
    if (flasherPeriod != 0)
        m_flasherStopwatch.start();
    else
        m_flasherStopwatch.stop();
    if (luminancePeriod != 0)
        m_luminanceStopwatch.start();
    else
        m_luminanceStopwatch.stop();
}

bool Rs485Driver::openPort(bool reportFailure)
{
    m_rtsRaised = false;
    // The next look is due a second after this one began: the second is counted from the attempt,
    // not from whenever the attempt came back.
    m_reopenWait.start();
    if (m_port.open()) {
        m_reopenWait.stop();
        m_receiveBuffer.clear();
        // After a failure the engineer hears that the port works again.
        if (m_portReported)
            reportPort(SerialPortNotice::open, 0);
        m_portReported = false;
        return true;
    }
    // Told once per path and reason, until the port has been open again.
    const int error = m_port.getOpenError();
    if (reportFailure &&
        !(m_portReported && m_port.getDevicePath() == m_reportedPath && error == m_reportedError))
        reportPort(SerialPortNotice::cannotOpen, error);
    return false;
}

void Rs485Driver::openPortForCommand()
{
    if (m_port.isOpen() || (isLookDue() && openPort(false)))
        return;
    reportPort(SerialPortNotice::notOpen, m_port.getOpenError());
}

bool Rs485Driver::isLookDue() const
{
    return !m_reopenWait.isRunning() || m_reopenWait.hasExpired();
}

void Rs485Driver::reportPort(SerialPortNotice notice, int error)
{
    const std::string &path = m_port.getDevicePath();
    if (notice != SerialPortNotice::open) {
        m_portReported = true;
        m_reportedPath = path;
        m_reportedError = error;
    }
    const std::string text = serialPortNoticeText(m_port.getPortNumber(), path, notice, error);
    if (notice == SerialPortNotice::open)
        platform::trace(text);
    else
        platform::warn(text);
    Signaller::getInstance()->signalSerialPortState(m_port.getPortNumber(), notice, error);
}

// ---------------------------------------------------------------------------------------------
// Transmitting

void Rs485Driver::waitForTransmitSpacing()
{
    const auto now = Clock::now();
    if (now < m_nextTransmitAt)
        pause(std::chrono::duration_cast<std::chrono::microseconds>(m_nextTransmitAt - now));
}

bool Rs485Driver::writeFrame(const DataPacket &packet)
{
    if (m_commsMode == commsModeRs485) {
        const auto now = Clock::now();
        m_port.setRts(true);
        m_rtsRaised = true;
        m_rtsOffAt = now + std::chrono::milliseconds(
                               transmitTimeMs(packet.getLength(), m_bitsPerCharacter, m_baudRate));
        m_nextTransmitAt = now + std::chrono::milliseconds(transmitSpacingMs);
    }
    // What was received before the frame went out is thrown away with the port's write; the bytes
    // that follow it are the echo of a two-wire line (if any), then the answer. A device may answer
    // the moment the frame has left, so only the echo is thrown away (receive), never a purge.
    dropHeldEcho();
    const bool wasOpen = m_port.isOpen();
    const bool written = m_port.write(packet.getData(), packet.getLength());
    m_lastWriteEnd = Clock::now();
    // The next transmission starts the spacing after this frame was handed to the line, however
    // long this thread took to get there after raising RTS.
    if (m_commsMode == commsModeRs485 && wasOpen)
        m_nextTransmitAt = std::max(m_nextTransmitAt, m_port.getWriteHandedAt() +
                                                          std::chrono::milliseconds(transmitSpacingMs));
    if (written && packet.getLength() > 0) {
        m_echo = packet;
        m_echoExpected = true;
    }
    return written;
}

void Rs485Driver::transmitRequest(const DataPacket &packet, bool expectReply, bool firstTry)
{
    {
        Lock lock(m_driverLock);
        m_lastReceived.clear();
    }
    // The first try of a command finds a port that has come back, or says that it is not open.
    if (firstTry)
        openPortForCommand();
    waitForTransmitSpacing();
    if (m_port.isOpen())
        Signaller::getInstance()->signalPacketSent();
    {
        Lock lock(m_driverLock);
        m_lastSent = packet;
    }
    const bool written = writeFrame(packet);
    const DateTimestamp timestamp;

    // A frame that never reached the line is neither counted, logged nor shown to the site model;
    // its exchange still runs its course (the reply time-out ends it).
    if (written && m_receiver)
        m_receiver->frameSent(SentFrame{packet, ltRS485, timestamp, true});

    if (expectReply) {
        uint32_t replyTimeout = 0;
        {
            Lock lock(m_driverLock);
            replyTimeout = m_replyTimeoutMs;
        }
        m_awaitedRequest = packet;
        m_replyTimeout.startFor(replyTimeout);
        ++m_attemptCounter;
        m_exchangeWritten = m_exchangeWritten || written;
    }
    notifyPacketSent();
}

void Rs485Driver::transmitBroadcast(const DataPacket &packet, bool tellListener)
{
    // A broadcast the manager asked for is a command; the periodic ones are not.
    if (tellListener)
        openPortForCommand();
    waitForTransmitSpacing();
    const bool open = m_port.isOpen();
    const bool written = writeFrame(packet);
    if (open)
        Signaller::getInstance()->signalPacketSent();
    const DateTimestamp timestamp;
    if (written && m_receiver)
        m_receiver->frameSent(SentFrame{packet, ltRS485, timestamp, false});
    if (tellListener)
        notifyBroadcastSent();
}

void Rs485Driver::sendDueBroadcasts()
{
    if (m_flasherDue) {
        DataPacket packet;
        Rs485Encoder encoder(&packet);
        encoder.encodeFlasherSynchronisation(
            Configuration::getInstance()->getFlasherSyncBroadcastDimBright());
        sendPeriodicBroadcast(packet);
        m_flasherDue = false;
    }
    if (m_luminanceDue && !isStopRequested()) {
        DataPacket packet;
        Rs485Encoder encoder(&packet);
        encoder.encodeLuminance(
            Configuration::getInstance()->getLuminanceBroadcastDimBright(),
            static_cast<uint8_t>(Configuration::getInstance()->getLuminanceBroadcastLevel()));
        sendPeriodicBroadcast(packet);
        m_luminanceDue = false;
    }
}

void Rs485Driver::sendPeriodicBroadcast(const DataPacket &packet)
{
    const auto started = Clock::now();
    transmitBroadcast(packet, false);
    // Let every device take it in before the next frame goes out.
    const uint32_t quietMs =
        (broadcastQuietBitsMs + static_cast<uint32_t>(m_baudRate) - 1) / static_cast<uint32_t>(m_baudRate) +
        m_interPacketDelayMs;
    const auto until = started + std::chrono::milliseconds(quietMs);
    const auto now = Clock::now();
    if (now < until)
        pause(std::chrono::duration_cast<std::chrono::microseconds>(until - now));
}

// ---------------------------------------------------------------------------------------------
// Time-outs

int Rs485Driver::attemptRow(int attemptCounter)
{
    return std::clamp(attemptCounter - 1, 0, CommsStatistics::attemptCount - 1);
}

void Rs485Driver::recordFailure(uint8_t address)
{
    // Counted once per exchange, at the attempt that ended it, and only when something was sent.
    if (!m_exchangeWritten)
        return;
    CommsStatistics *statistics = CommsStatistics::getInstance();
    statistics->increment(address, CommsStatistics::FailuresToReply);
    statistics->incrementFailureAttempt(address, attemptRow(m_attemptCounter));
}

void Rs485Driver::checkTimeouts()
{
    const auto now = Clock::now();
    if (m_rtsRaised && now >= m_rtsOffAt) {
        m_rtsRaised = false;
        m_port.setRts(false);
    }

    uint32_t flasherPeriod = 0;
    uint32_t luminancePeriod = 0;
    {
        Lock lock(m_driverLock);
        flasherPeriod = m_flasherPeriodMs;
        luminancePeriod = m_luminancePeriodMs;
    }
    // Periods missed while a reply was awaited are skipped whole: one broadcast of each kind goes
    // out after the wait, and the rhythm stays on its grid.
    const auto fallsDue = [](Timer &stopwatch, uint32_t period) {
        if (period == 0)
            return false;
        const uint64_t elapsed = stopwatch.getElapsedMs();
        if (elapsed < period)
            return false;
        stopwatch.advanceStart(elapsed / period * period);
        return true;
    };
    if (fallsDue(m_flasherStopwatch, flasherPeriod))
        m_flasherDue = true;
    if (fallsDue(m_luminanceStopwatch, luminancePeriod))
        m_luminanceDue = true;

    if (m_replyTimeout.hasExpired()) {
        std::lock_guard<std::mutex> handOver(m_handOver);
        // A withdrawn exchange is neither repeated nor reported as failed.
        dropWithdrawnExchange();
        if (m_replyTimeout.isRunning()) {
            m_replyTimeout.stop();
            onReplyTimeout();
        }
    }
}

void Rs485Driver::onReplyTimeout()
{
    int tries = 0;
    {
        Lock lock(m_driverLock);
        tries = m_tries;
    }
    const DataPacket request = m_awaitedRequest;
    const uint8_t address = request[0];
    const uint8_t control = request[1];

    if (isMultiMessage(control)) {
        if (m_multiMessageRetryCounter < tries - 1) {
            // A lost part restarts the whole message at the device; a lost end is sent again.
            DataPacket repeat = request;
            if (control == CF_MULTI_MESSAGE_INCOMPLETE) {
                Rs485Encoder encoder(&repeat);
                encoder.encodeMultiMessageEnd(address, false, 0);
                m_multiMessageRestart.store(true);
            }
            ++m_multiMessageRetryCounter;
            transmitRequest(repeat, true);
            return;
        }
        recordFailure(address);
        // The device is told to drop what it has; its answer to that arrives unsolicited.
        DataPacket restart;
        Rs485Encoder encoder(&restart);
        encoder.encodeMultiMessageEnd(address, false, 0);
        m_attemptCounter = 0;
        m_multiMessageRetryCounter = 0;
        m_multiMessageRestart.store(false);
        transmitRequest(restart, false);
        notifyReplyFailed();
        return;
    }

    if (m_attemptCounter < tries) {
        transmitRequest(request, true);
        return;
    }
    recordFailure(address);
    m_attemptCounter = 0;
    m_multiMessageRetryCounter = 0;
    notifyReplyFailed();
}

// ---------------------------------------------------------------------------------------------
// Receiving

bool Rs485Driver::readByte(uint8_t &byte)
{
    const bool arrived = m_port.readByte(byte);
    if (arrived)
        m_lastByteAt = Clock::now();
    bool lineBreak = false, framing = false, ioError = false, overrun = false, receiveOverflow = false,
         parity = false, transmitFull = false;
    m_lastReadHadError =
        m_port.getLineErrors(lineBreak, framing, ioError, overrun, receiveOverflow, parity, transmitFull);
    if (m_lastReadHadError) {
        m_anyLineError = true;
        m_break = m_break || lineBreak;
        m_framingError = m_framingError || framing;
        m_parityError = m_parityError || parity;
    }
    if (!arrived && m_port.hasVanished() && !m_port.isOpen()) {
        // The first look comes at once; its reason is what a command meanwhile is told.
        m_reopenWait.stop();
        reportPort(SerialPortNotice::gone, 0);
    }
    return arrived;
}

void Rs485Driver::receive()
{
    if (!m_port.isOpen())
        return;
    uint8_t byte = 0;
    bool inHand = readByte(byte);
    bool recheck = false;
    while (inHand || recheck) {
        if (inHand) {
            inHand = false;
            if (takeByte(byte, m_lastReadHadError))
                continue; // a whole frame, or the whole echo
        }
        if (recheck) {
            recheck = false;
            inHand = readByte(byte);
            continue;
        }
        // Wait for the next byte of the frame, at most the rest of the inter-character time-out.
        for (;;) {
            const auto sinceLast =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_lastByteAt).count();
            if (sinceLast >= m_interCharacterTimeoutUs) {
                // Woken late (the thread was held up): the line gets one more look.
                if (sinceLast - m_interCharacterTimeoutUs > recheckThresholdUs)
                    recheck = true;
                break;
            }
            if (m_port.waitForByte(static_cast<uint32_t>(m_interCharacterTimeoutUs - sinceLast))) {
                inHand = readByte(byte);
                if (inHand || !m_port.isOpen())
                    break;
            } else if (isStopRequested()) {
                break;
            }
        }
        if (!m_port.isOpen() || isStopRequested())
            recheck = false;
    }
    // The line fell quiet part way through what looked like the echo: those bytes were received.
    releaseHeldEcho();
    if (m_receiveBuffer.getLength() > 0)
        processFrame();
}

bool Rs485Driver::takeByte(uint8_t byte, bool lineError)
{
    if (m_echoExpected) {
        // The first bytes after a transmission that repeat it byte for byte are its echo: held
        // until the whole frame has come back, then thrown away. An answer never repeats its
        // request (its control code differs), so at the first byte that differs, what was held
        // is handed on as received, in order.
        if (!lineError && m_echoMatched < m_echo.getLength() && byte == m_echo[m_echoMatched]) {
            if (++m_echoMatched < m_echo.getLength())
                return false;
            dropHeldEcho();
            return true;
        }
        releaseHeldEcho();
    }
    return appendByte(byte);
}

bool Rs485Driver::appendByte(uint8_t byte)
{
    // A modem link brings noise before the answer: only the awaited address starts a frame.
    if (m_commsMode == commsModeModem && m_receiveBuffer.getLength() == 0 && byte != m_awaitedRequest[0])
        return false;
    m_receiveBuffer.pushBack(byte);
    if (m_receiveBuffer.getLength() == 1)
        Signaller::getInstance()->signalPacketReceived();
    if (m_receiveBuffer.getLength() < frameLength)
        return false;
    processFrame();
    return true;
}

void Rs485Driver::dropHeldEcho()
{
    m_echoExpected = false;
    m_echoMatched = 0;
}

void Rs485Driver::releaseHeldEcho()
{
    const int held = m_echoMatched;
    dropHeldEcho();
    for (int i = 0; i < held; ++i)
        appendByte(m_echo[i]);
}

Rs485Driver::Clock::time_point Rs485Driver::pauseEnd(Clock::time_point now)
{
    // A transmission waits until the line has been quiet for the inter-packet delay since the last
    // byte on it, sent or received.
    const auto quietFrom = std::max(m_lastByteAt, m_lastWriteEnd);
    const auto quietEnough = quietFrom + std::chrono::milliseconds(m_interPacketDelayMs);
    const bool broadcastDue = (m_flasherDue || m_luminanceDue) && !m_replyTimeout.isRunning();
    if (m_requestWaiting.load() || broadcastDue)
        return quietEnough;
    // Otherwise the pass waits for a request or a byte, until the first time-out that needs a look.
    auto end = now + std::chrono::milliseconds(idleWaitMs);
    const auto within = [&](uint32_t ms) { end = std::min(end, now + std::chrono::milliseconds(ms)); };
    if (m_replyTimeout.isRunning())
        within(m_replyTimeout.getRemaining());
    if (m_rtsRaised)
        end = std::min(end, m_rtsOffAt);
    if (isTimerRunning())
        within(getTimerRemaining());
    // A port that is not open is looked for when its second is up.
    if (!m_port.isOpen() && m_reopenWait.isRunning())
        within(m_reopenWait.getRemaining());
    uint32_t flasherPeriod = 0;
    uint32_t luminancePeriod = 0;
    {
        Lock lock(m_driverLock);
        flasherPeriod = m_flasherPeriodMs;
        luminancePeriod = m_luminancePeriodMs;
    }
    const auto untilDue = [](const Timer &stopwatch, uint32_t period) -> uint32_t {
        const uint64_t elapsed = stopwatch.getElapsedMs();
        return elapsed >= period ? 0u : static_cast<uint32_t>(period - elapsed);
    };
    if (flasherPeriod != 0)
        within(untilDue(m_flasherStopwatch, flasherPeriod));
    if (luminancePeriod != 0)
        within(untilDue(m_luminanceStopwatch, luminancePeriod));
    return end;
}

void Rs485Driver::interPacketPause()
{
    // The pause keeps the line free between frames: the next transmission waits until the line has
    // been quiet for the inter-packet delay, counted from the last byte on it, not from the start of
    // this pass, so a request made on a quiet line goes out at once. Bytes that arrive meanwhile
    // are taken at once, so a reply reaches the manager without waiting for the end of the pause.
    // With nothing to send the pause lasts until a request, a byte or a time-out that needs a look.
    for (;;) {
        if (isStopRequested())
            return;
        const auto now = Clock::now();
        const auto until = pauseEnd(now);
        if (now >= until)
            return;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(until - now) + std::chrono::microseconds(1);
        if (!m_port.isOpen()) {
            // No line to wait on: the pass goes back to the loop, which looks for the port again
            // now and then. A request, a setting or a stop ends the wait as it does on an open
            // port: a command is answered at once, and finds a port that has come back.
            m_port.waitForByte(static_cast<uint32_t>(left.count()));
            return;
        }
        if (m_port.waitForByte(static_cast<uint32_t>(left.count()))) {
            const auto lastByteBefore = m_lastByteAt;
            receive();
            // Readable yet nothing to read (an error condition of the device): do not spin on it.
            if (m_lastByteAt == lastByteBefore && m_port.isOpen())
                pause(std::chrono::microseconds(500));
        }
    }
}

void Rs485Driver::processFrame()
{
    const DateTimestamp timestamp;
    const DataPacket frame = m_receiveBuffer;
    const bool lineError = m_anyLineError || m_break || m_framingError || m_parityError;
    {
        Lock lock(m_driverLock);
        m_lastReceived = frame;
        m_lineErrorResult = lineError;
    }

    // Held until the listener has heard of the frame: the answer to a withdrawn request is no reply.
    std::lock_guard<std::mutex> handOver(m_handOver);
    dropWithdrawnExchange();
    const bool reply =
        !lineError && m_replyTimeout.isRunning() && Rs485Decoder::isReplyTo(m_awaitedRequest, frame, false);
    if (reply)
        m_replyTimeout.stop();
    if (m_receiver) {
        ReceivedFrame received{frame,
                               ltRS485,
                               timestamp,
                               LineErrors{m_break, m_framingError, m_parityError},
                               lineError,
                               reply,
                               attemptRow(m_attemptCounter),
                               m_testerMode == modeFiveByteMonitor};
        m_receiver->frameReceived(received);
    }

    if (reply) {
        // The exchange is over. The count of multi-message restarts runs over the whole message, so
        // only the answer to anything but a part or a restart frame clears it.
        const uint8_t requestCode = m_awaitedRequest[1];
        if (requestCode != CF_MULTI_MESSAGE_INCOMPLETE && !isRestartFrame(m_awaitedRequest))
            m_multiMessageRetryCounter = 0;
        m_attemptCounter = 0;
        notifyReplyReceived(frame);
    } else {
        onUnsolicitedMessage(frame);
    }

    m_receiveBuffer.clear();
    m_anyLineError = false;
    m_break = false;
    m_framingError = false;
    m_parityError = false;
}
