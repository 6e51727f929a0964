#include "comms/link/IpClientDriver.h"

#include "comms/codec/Rs485Encoder.h"
#include "comms/link/IpConnection.h"
#include "comms/link/IpProcessor.h"
#include "core/settings/Configuration.h"
#include "core/threads/Lock.h"

#include <algorithm>
#include <chrono>

IpClientDriver::IpClientDriver(IpProcessor *processor, SettingsEvent *mainEvent, NotificationSink *mainWindow)
    : CommsDriver(mainEvent, mainWindow), m_processor(processor), m_wallClock(&DateTimestamp::localNow)
{
    applySettingsAndSignal();
}

IpClientDriver::~IpClientDriver()
{
    stopAndWait();
}

void IpClientDriver::setWallClock(WallClock clock)
{
    {
        Lock lock(m_broadcastLock);
        m_wallClock = clock ? std::move(clock) : WallClock(&DateTimestamp::localNow);
    }
    wakeUp();
}

void IpClientDriver::wakeUp()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_wakePending = true;
    }
    m_wake.notify_all();
}

bool IpClientDriver::stop(uint32_t timeoutMs)
{
    if (isRunning()) {
        requestStop();
        wakeUp();
    }
    return CommsDriver::stop(timeoutMs);
}

uint64_t IpClientDriver::applySettingsAndSignal()
{
    readSettings();
    // The next broadcast may now be due sooner, or later, or never.
    wakeUp();
    // Nobody waits for the broadcaster to apply its settings.
    return 0;
}

void IpClientDriver::readSettings()
{
    const Configuration *settings = Configuration::getInstance();
    Lock lock(m_broadcastLock);
    m_multicastAddress = settings->getMulticastAddress();
    m_broadcastMethod = settings->getIPBroadcastMethod();
    m_flasherBright = settings->getFlasherSyncBroadcastDimBright();
    m_luminanceLevel = settings->getLuminanceBroadcastLevel();
    m_luminanceBright = settings->getLuminanceBroadcastDimBright();
    const std::pair<Broadcast *, int> modes[] = {
        {&m_flasher, settings->getFlasherSyncBroadcast()},
        {&m_luminance, settings->getLuminanceBroadcast()},
    };
    for (const auto &[broadcast, mode] : modes) {
        const int interval = broadcast == &m_flasher ? settings->getFlasherSyncBroadcastInterval()
                                                     : settings->getLuminanceBroadcastInterval();
        broadcast->intervalMs = ipbroadcast::periodMs(mode, interval);
        broadcast->minuteSynchronised = mode == ipbroadcast::minuteSynchronised;
        if (broadcast->minuteSynchronised) {
            broadcast->minute.start();
            broadcast->periodic.stop();
        } else {
            broadcast->minute.stop();
            if (broadcast->intervalMs != 0)
                broadcast->periodic.start();
            else
                broadcast->periodic.stop();
        }
    }
}

void IpClientDriver::applySettings()
{
    applySettingsAndSignal();
}

bool IpClientDriver::isDue(Broadcast &broadcast, const SystemTime &now)
{
    if (broadcast.minuteSynchronised) {
        const uint64_t elapsed = broadcast.minute.getElapsedMs();
        // Normally sent at 59.901 to 59.999; the first tenth of the next second catches a thread
        // that was late. The guard keeps it from leaving twice around one minute.
        const bool early = now.second == 0 && now.millisecond < earlyMillisecond && elapsed > earlyGuardMs;
        const bool late = now.second == 59 && now.millisecond > lateMillisecond && elapsed > lateGuardMs;
        if (!early && !late)
            return false;
        broadcast.minute.start();
        return true;
    }
    if (broadcast.intervalMs == 0 || broadcast.periodic.getElapsedMs() < broadcast.intervalMs)
        return false;
    broadcast.periodic.start();
    return true;
}

uint32_t IpClientDriver::waitMs(const Broadcast &broadcast, const SystemTime &now) const
{
    if (broadcast.minuteSynchronised) {
        // Asleep until the window opens at second 59.901, then short waits through it.
        const int untilWindow = 59 * 1000 + lateMillisecond + 1 - (now.second * 1000 + now.millisecond);
        return untilWindow > 0 ? std::min(static_cast<uint32_t>(untilWindow), wallClockLookMs) : minuteWaitMs;
    }
    if (broadcast.intervalMs == 0)
        return untilWoken;
    const uint64_t elapsed = broadcast.periodic.getElapsedMs();
    return elapsed >= broadcast.intervalMs
               ? 0
               : static_cast<uint32_t>(std::min<uint64_t>(broadcast.intervalMs - elapsed, untilWoken - 1));
}

int IpClientDriver::run()
{
    applySettingsAndSignal();
    while (!isStopRequested()) {
        {
            // Whatever woke the thread, it now looks at everything.
            std::lock_guard<std::mutex> lock(m_waitMutex);
            m_wakePending = false;
        }
        bool flasherDue = false;
        bool luminanceDue = false;
        uint32_t wait = untilWoken;
        {
            Lock lock(m_broadcastLock);
            const SystemTime now = m_wallClock();
            flasherDue = isDue(m_flasher, now);
            luminanceDue = isDue(m_luminance, now);
            wait = std::min(waitMs(m_flasher, now), waitMs(m_luminance, now));
        }
        if (flasherDue)
            sendFlasher();
        if (luminanceDue)
            sendLuminance();
        std::unique_lock<std::mutex> lock(m_waitMutex);
        const auto woken = [this] { return m_wakePending || isStopRequested(); };
        if (wait == untilWoken)
            m_wake.wait(lock, woken);
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(std::max<uint32_t>(wait, 1)), woken);
    }
    return 0;
}

void IpClientDriver::sendFlasher()
{
    DataPacket message;
    {
        Lock lock(m_broadcastLock);
        m_flasherBright = Configuration::getInstance()->getFlasherSyncBroadcastDimBright();
        Rs485Encoder(&message).encodeIpFlasherSynchronisation(m_flasherBright);
    }
    sendBroadcastMessage(message);
}

void IpClientDriver::sendLuminance()
{
    DataPacket message;
    {
        const Configuration *settings = Configuration::getInstance();
        Lock lock(m_broadcastLock);
        m_luminanceLevel = settings->getLuminanceBroadcastLevel();
        m_luminanceBright = settings->getLuminanceBroadcastDimBright();
        Rs485Encoder(&message).encodeIpLuminance(m_luminanceBright, static_cast<uint8_t>(m_luminanceLevel));
    }
    sendBroadcastMessage(message);
}

void IpClientDriver::sendBroadcastMessage(const DataPacket &message)
{
    std::string address;
    {
        Lock lock(m_broadcastLock);
        if (m_broadcastMethod != ipbroadcast::methodUdp)
            return;
        address = m_multicastAddress;
    }
    if (m_processor)
        m_processor->processBroadcast(address, message);
    // A failed send is traced by the send itself; the next one is due after the period as usual.
    sendIpBroadcast(message, address, true);
}
