#include "comms/hdlc/HDLCDriver.h"

#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/link/FrameReceiver.h"
#include "core/settings/Configuration.h"
#include "core/threads/DateTimestamp.h"
#include "platform/Trace.h"

#include <algorithm>
#include <chrono>
#include <limits>

HDLCDriver::HDLCDriver(FrameReceiver &receiver, SlaveLookup &lookup) : m_receiver(receiver), m_lookup(lookup)
{
}

HDLCDriver::~HDLCDriver()
{
    stopAndWait();
}

void HDLCDriver::applySettings()
{
    Configuration *settings = Configuration::getInstance();
    const int seconds = settings->getFlasherSyncBroadcastInterval();
    m_broadcastPeriodMs =
        std::max<uint32_t>(minBroadcastPeriodMs, static_cast<uint32_t>(std::max(0, seconds)) * 1000u);
    m_dimBright = settings->getFlasherSyncBroadcastDimBright();
    m_pollDelayMs = static_cast<uint32_t>(std::max(0, settings->getFastPollInterDelay()));
    if (settings->getFlasherSyncBroadcast() == broadcastOn) {
        m_broadcastTimer.setDuration(m_broadcastPeriodMs);
        m_broadcastTimer.start();
    } else {
        m_broadcastTimer.stop();
    }
}

int HDLCDriver::nextSequenceNumber()
{
    m_sequenceNumber = m_sequenceNumber >= lastSequenceNumber ? 1 : m_sequenceNumber + 1;
    return m_sequenceNumber;
}

void HDLCDriver::sendMessage(int lcc, const ByteSequence &information, const ByteSequence &message,
                             uint8_t address)
{
    sendMessages(lcc, &information, 1, message, address);
}

void HDLCDriver::sendMessages(int lcc, const ByteSequence parts[], int count, const ByteSequence &message,
                              uint8_t address)
{
    nextSequenceNumber();
    if (SecondaryStation *station = m_lookup.getEnabledStation(address)) {
        for (int i = 0; parts && i < count; ++i)
            station->queueMessage(parts[i]);
    }
    m_receiver.hdlcMessageSent(message, lcc, DateTimestamp());
}

bool HDLCDriver::stop(uint32_t timeoutMs)
{
    if (isRunning()) {
        requestStop();
        {
            // Taken so that the request cannot fall between pause()'s check and its wait.
            std::lock_guard<std::mutex> lock(m_waitMutex);
        }
        m_wake.notify_all();
        SecondaryStation::interruptDevice();
    }
    return Active::stop(timeoutMs);
}

void HDLCDriver::pause(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return isStopRequested(); });
}

void HDLCDriver::checkBroadcastTimer()
{
    if (!m_broadcastTimer.hasExpired())
        return;
    sendBroadcast();
    m_broadcastTimer.start();
}

void HDLCDriver::sendBroadcast()
{
    if (SecondaryStation::broadcastCount() >= maxQueuedBroadcasts) {
        platform::trace("HDLC broadcast not queued: no station has been polled to take the earlier ones");
        return;
    }
    ByteSequence field;
    ByteSequence message;
    if (m_dimBright == 1)
        HDLCMsgEncoder::encodeBrightSignals(field, message, m_lccNumber);
    else
        HDLCMsgEncoder::encodeDimSignals(field, message, m_lccNumber);
    m_receiver.hdlcMessageSent(message, -1, DateTimestamp());
    SecondaryStation::queueBroadcast(field);
}

int HDLCDriver::run()
{
    bool moveOn = true;
    SecondaryStation *station = nullptr;
    while (!isStopRequested()) {
        checkBroadcastTimer();
        if (moveOn)
            station = m_lookup.next();
        moveOn = true;
        if (!station) {
            // Nothing to poll, and stations are enabled only while the thread is stopped: it sleeps
            // until the broadcast is due, or with broadcasts off until it is stopped.
            pause(m_broadcastTimer.isRunning() ? std::max<uint32_t>(1, m_broadcastTimer.getRemaining())
                                               : std::numeric_limits<uint32_t>::max());
            continue;
        }
        pause(m_pollDelayMs);
        if (isStopRequested())
            break;
        moveOn = station->poll();
    }
    return 0;
}
