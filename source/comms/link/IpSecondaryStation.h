#pragma once
#include "comms/link/CommsDriver.h"
#include "comms/link/IpConnection.h"
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class IpProcessor;

// The driver thread of one IP device: a CommsDriver that a mode manager uses as it uses the RS485
// driver. Behind it stand the connection of the device's main address and, for a device with two
// addresses, a second one. The thread steps its connections and turns what each step reports into
// the listener's callbacks; between steps it waits on the sockets, a wake-up descriptor and the
// next time-out, so an idle station costs nothing and a stop or a send wakes it at once.
//
// Connecting never blocks a caller: connect() asks the thread, which begins a non-blocking connect
// and records whether it succeeded. Only a connection recorded as connected is stepped.
class IpSecondaryStation : public CommsDriver {
public:
    static constexpr const char *noSecondAddress = "UNKNOWN";
    // The longest wait of an idle station. Everything that gives it work wakes it at once (a stop,
    // a send, settings, the manager timer, its sockets) and its own time-outs bound the wait, so an
    // idle connected station sleeps until its keep-alive falls due; this only bounds a missed
    // wake-up.
    static constexpr uint32_t idleWaitMs = 60000;
    // Unsolicited status replies kept for the script at most; past it the oldest make room, so a
    // peer that floods them cannot grow the queue without bound.
    static constexpr std::size_t maxStatusReplies = 256;

    IpSecondaryStation(const std::string &address, IpProcessor *processor, SettingsEvent *mainEvent,
                       NotificationSink *mainWindow);
    IpSecondaryStation(const std::string &mainAddress, const std::string &secondAddress,
                       IpProcessor *processor, SettingsEvent *mainEvent, NotificationSink *mainWindow);
    ~IpSecondaryStation() override;

    bool stop(uint32_t timeoutMs) override;
    // Makes the thread look at its connections and time-outs again now (after the clock was set).
    void wakeUp();
    // Asks the thread to end and wakes it, without waiting (so that many stations end together).
    void requestStopAndWake();

    void sendBroadcast(const DataPacket &packet, bool silent) override;
    void sendBroadcastTo(const DataPacket &packet, const std::string &addressText) override;
    void send(const DataPacket &packet, bool expectReply, const std::string &addressText) override;
    void setRetries(int retries) override;
    void setReplyTimeout(uint32_t ms) override;
    uint64_t applySettingsAndSignal() override;
    void applySettings() override;
    void getLastReceived(DataPacket &packet) override;
    void getLastSent(DataPacket &packet) override;
    void onUnsolicitedMessage(const DataPacket &packet) override;
    virtual void setKeepAlivePeriod(uint32_t ms);

    // Asks the thread to connect every connection (returns at once); disconnect closes them.
    void connect();
    void disconnect();
    bool isDual();
    bool isMainConnected();
    bool isSecondConnected();
    std::string getMainAddress();
    std::string getSecondAddress();
    bool popStatusReply(DataPacket &packet);
    void clearStatusReplies();

protected:
    int run() override;
    void onTimerStarted() override;

private:
    struct Link {
        std::unique_ptr<IpConnection> connection;
        // Connected at the station's last connect: the loop steps it.
        std::atomic<bool> recorded{false};
        // A connect asked for and not yet decided; the attempt count it is waiting to see move.
        bool pending = false;
        // What the last wait saw of its socket: nothing arrived, or it may have.
        bool mayBeReadable = true;
        unsigned attemptsAtRequest = 0;
    };

    void makeLink(Link &link, const std::string &address);
    std::vector<Link *> links();
    void handleRequests();
    void stepLink(Link &link, std::vector<IpStepEvent> &events);
    void dispatch(IpConnection &connection, const std::vector<IpStepEvent> &events);
    void waitForWork();
    void wake();
    IpConnection *connectionFor(const std::string &addressText);

    CriticalSection m_stationLock;
    std::string m_mainAddress;
    std::string m_secondAddress;
    bool m_dual = false;
    IpProcessor *m_processor;
    Link m_main;
    Link m_second;
    std::deque<DataPacket> m_statusReplies;
    // Requests for the thread, under the station lock.
    bool m_connectRequested = false;
    bool m_disconnectRequested = false;
    int m_wakeFd = -1;
    // Readable once a stop was asked: it ends a send that waits for room at a slow peer, which any
    // other work (and so the wake-up descriptor) must not cut short.
    int m_stopFd = -1;
};
