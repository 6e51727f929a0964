#pragma once
#include "comms/link/CommsDriver.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Timer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class IpProcessor;

// The IP broadcaster: the thread that sends the flasher synchronisation and luminance broadcasts as
// UDP multicast datagrams in the IP modes, each either every N seconds or once around every full
// minute of the wall clock ("ntp"). With the TCP method it sends nothing (each connection sends its
// own). Sends are ignored: it has no requests.
class IpClientDriver : public CommsDriver {
public:
    using WallClock = std::function<SystemTime()>;

    static constexpr uint64_t defaultIntervalMs = 60000;
    // The window around a full minute: from second 59.901 to second 0.099, at most once.
    static constexpr int lateMillisecond = 900;
    static constexpr int earlyMillisecond = 100;
    static constexpr uint64_t lateGuardMs = 100;
    static constexpr uint64_t earlyGuardMs = 200;
    // Between broadcasts the thread sleeps until the next one is due; a stop, a settings change and
    // wakeUp() wake it at once, and with nothing due it sleeps until one of them comes.
    // The minute-synchronised form sleeps until its window opens, reading the wall clock again at
    // least this often: the clock can be set (by the user or a time service) while it sleeps, and
    // nothing tells the thread. A step forward that leaves the window a second or more away is then
    // seen before the window opens.
    static constexpr uint32_t wallClockLookMs = 1000;
    // Waits in the minute window, so that the 99 ms before the minute are not missed.
    static constexpr uint32_t minuteWaitMs = 20;

    IpClientDriver(IpProcessor *processor, SettingsEvent *mainEvent, NotificationSink *mainWindow);
    ~IpClientDriver() override;

    bool stop(uint32_t timeoutMs) override;
    uint64_t applySettingsAndSignal() override;
    void applySettings() override;

    // The local wall clock the minute-synchronised broadcasts read (tests give a fake one).
    void setWallClock(WallClock clock);
    // Makes the thread look at its clocks again now (after a clock was set).
    void wakeUp();

protected:
    int run() override;

private:
    struct Broadcast {
        uint64_t intervalMs = defaultIntervalMs;
        bool minuteSynchronised = false;
        Timer periodic;
        Timer minute;
    };

    // Takes the settings and restarts the timers (under the broadcast lock).
    void readSettings();
    bool isDue(Broadcast &broadcast, const SystemTime &now);
    void sendFlasher();
    void sendLuminance();
    void sendBroadcastMessage(const DataPacket &message);
    // Milliseconds until the broadcast is due (or its window opens); untilWoken when it never is.
    uint32_t waitMs(const Broadcast &broadcast, const SystemTime &now) const;
    static constexpr uint32_t untilWoken = UINT32_MAX;

    CriticalSection m_broadcastLock;
    Broadcast m_flasher;
    Broadcast m_luminance;
    IpProcessor *m_processor;
    std::string m_multicastAddress;
    int m_broadcastMethod = 1;
    int m_flasherBright = 0;
    int m_luminanceLevel = 1;
    int m_luminanceBright = 0;
    WallClock m_wallClock;

    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    // A wake-up came since the thread last looked (guarded by m_waitMutex).
    bool m_wakePending = false;
};
