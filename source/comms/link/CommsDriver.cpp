/*
 * Supplies the do-nothing defaults of the driver commands and the shared plumbing. The listener
 * pointer, the manager timer and the settings-signal state all sit under one lock, m_listenerLock.
 * Notifications read the listener under that lock and call it after releasing it. Signalling runs
 * in order: requestSignal, then on the driver thread takePendingSignal, then completeSignal once
 * the settings apply, or abandonPendingSignal when the thread ends with one pending.
 */
#include "comms/link/CommsDriver.h"

#include "comms/link/CommsManager.h"
#include "comms/link/SettingsEvent.h"
#include "core/threads/Lock.h"

CommsDriver::CommsDriver(SettingsEvent *mainEvent, NotificationSink *mainWindow)
    : m_mainEvent(mainEvent), m_mainWindow(mainWindow)
{
}

CommsDriver::~CommsDriver() = default;

void CommsDriver::sendBroadcast(const DataPacket &, bool) {}
void CommsDriver::sendBroadcastTo(const DataPacket &, const std::string &) {}
void CommsDriver::send(const DataPacket &, bool, const std::string &) {}
void CommsDriver::setRetries(int) {}
void CommsDriver::setReplyTimeout(uint32_t) {}
uint64_t CommsDriver::applySettingsAndSignal()
{
    // Zero tells the manager there is no generation to wait for.
    return 0;
}
void CommsDriver::applySettings() {}
void CommsDriver::getLastReceived(DataPacket &) {}
void CommsDriver::getLastSent(DataPacket &) {}
bool CommsDriver::hadLineError()
{
    return false;
}
void CommsDriver::pauseReplay() {}
void CommsDriver::startReplay(const std::string &) {}
void CommsDriver::setReplaySpeed(double) {}
void CommsDriver::stopReplay() {}
void CommsDriver::resumeReplay() {}
void CommsDriver::stepReplay() {}
bool CommsDriver::isMultiMessageRestart()
{
    return false;
}
void CommsDriver::clearMultiMessageRestart() {}

void CommsDriver::withdrawRequests() {}

void CommsDriver::onUnsolicitedMessage(const DataPacket &packet)
{
    if (CommsManager *listener = getListener())
        listener->onUnsolicitedMessage(packet);
}

void CommsDriver::setListener(CommsManager *listener)
{
    Lock lock(m_listenerLock);
    m_listener = listener;
}

CommsManager *CommsDriver::getListener()
{
    Lock lock(m_listenerLock);
    return m_listener;
}

void CommsDriver::startTimer(uint32_t ms)
{
    {
        Lock lock(m_listenerLock);
        m_managerTimer.startFor(ms);
    }
    // Called after the lock is released, so the override does not run under m_listenerLock.
    onTimerStarted();
}

void CommsDriver::stopTimer()
{
    Lock lock(m_listenerLock);
    m_managerTimer.stop();
}

void CommsDriver::checkTimer()
{
    {
        Lock lock(m_listenerLock);
        if (!m_managerTimer.hasExpired())
            return;
        // Stopping before the callback makes each expiry fire once, and a listener that restarts
        // the timer in onTimerExpired is not undone.
        m_managerTimer.stop();
    }
    if (CommsManager *listener = getListener())
        listener->onTimerExpired();
}

bool CommsDriver::isTimerRunning()
{
    Lock lock(m_listenerLock);
    return m_managerTimer.isRunning();
}

uint32_t CommsDriver::getTimerRemaining()
{
    Lock lock(m_listenerLock);
    return m_managerTimer.getRemaining();
}

void CommsDriver::notifyBroadcastSent()
{
    if (CommsManager *listener = getListener())
        listener->onBroadcastSent();
}

void CommsDriver::notifyReplyFailed()
{
    if (CommsManager *listener = getListener())
        listener->onReplyFailed();
}

void CommsDriver::notifyReplyReceived(const DataPacket &packet)
{
    if (CommsManager *listener = getListener())
        listener->onReplyReceived(packet);
}

void CommsDriver::notifyPacketSent()
{
    if (CommsManager *listener = getListener())
        listener->onPacketSent();
}

uint64_t CommsDriver::requestSignal()
{
    Lock lock(m_listenerLock);
    m_signalPending = true;
    // Without a main event the generation is 0, meaning nothing to wait for; a second request
    // before the thread takes the first overwrites the stored generation.
    m_signalGeneration = m_mainEvent ? m_mainEvent->request() : 0;
    return m_signalGeneration;
}

bool CommsDriver::takePendingSignal(uint64_t &generation)
{
    Lock lock(m_listenerLock);
    if (!m_signalPending)
        return false;
    // Clearing the flag under the lock hands a pending signal to a single taker, so complete and
    // abandon cannot both act on it.
    m_signalPending = false;
    generation = m_signalGeneration;
    return true;
}

void CommsDriver::completeSignal(uint64_t generation)
{
    // No lock is needed here: the generation came from takePendingSignal.
    if (m_mainEvent)
        m_mainEvent->complete(generation);
}

void CommsDriver::abandonPendingSignal()
{
    uint64_t generation = 0;
    // Only a still-pending signal is abandoned; one already taken is left to completeSignal.
    if (takePendingSignal(generation) && m_mainEvent)
        m_mainEvent->abandon(generation);
}
