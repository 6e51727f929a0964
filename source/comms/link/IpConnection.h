#pragma once
#include "comms/codec/IpMsgConverter.h"
#include "comms/link/Socket.h"
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/ThreadSafeDeQue.h"
#include "core/threads/Timeout.h"
#include "core/threads/Timer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IpProcessor;

// What one step of a connection reports to its station.
enum IpStepOutcome : int {
    ipBroadcastSent = 0,   // a queued broadcast was sent
    ipPacketSent = 1,      // a queued request was sent
    ipMessageReceived = 2, // a message that is not an awaited reply
    ipReplyFailed = 4,     // a request of the listener went unanswered after all tries: reconnect
    ipReplyReceived = 5,   // the awaited reply
    ipNothing = 6,
    // A request of the listener that could not leave at all (no connection, Halvern missing, the
    // connection failed under it): the listener hears at once that no reply will come.
    ipRequestFailed = 7,
};

struct IpStepEvent {
    IpStepOutcome outcome = ipNothing;
    DataPacket message;
};

// The [Broadcasts] values the IP side reads.
namespace ipbroadcast {
constexpr int periodic = 0; // FlasherSyncBroadcast / LuminanceBroadcast: on
constexpr int off = 1;
constexpr int minuteSynchronised = 2; // "ntp"
constexpr int methodTcp = 0;
constexpr int methodUdp = 1;
// The period of a broadcast setting in milliseconds; 0 when it is not periodic.
uint64_t periodMs(int mode, int intervalSeconds);
} // namespace ipbroadcast

// The TCP client link to one outstation address ("a.b.c.d:port", also the device's name in the
// site model). It has no thread: the station thread that owns it steps it whenever its socket, a
// wake-up or its next time-out calls for it. A step connects (never blocking: a connect is begun
// and finished on later steps), sends what is queued in the Halvern frame, cuts every whole frame
// out of the received stream, matches replies against the last request, repeats and times out, keeps
// an idle link alive with a status request, and with the TCP broadcast method sends the periodic
// broadcasts on this connection. Each step appends what happened to the station's list of events.
//
// The operations marked "any thread" take the connection lock; everything else belongs to the
// station thread alone, which is the only one that touches the socket.
class IpConnection {
public:
    static constexpr int stateIdle = 0;
    static constexpr int stateConnecting = 2;
    static constexpr int stateConnected = 4;

    static constexpr unsigned maxConnectAttempts = 2;
    static constexpr uint32_t backOffMs = 30000;
    static constexpr uint32_t insufficientBytesMs = 1000;
    static constexpr uint32_t defaultKeepAliveMs = 300000;
    static constexpr uint32_t defaultReplyTimeoutMs = 10000;
    // Bounds of our own: a connect that neither succeeds nor fails in this time counts as failed,
    // and a frame that cannot be handed to the socket in this time fails the connection.
    static constexpr uint32_t connectTimeoutMs = 3000;
    static constexpr uint32_t sendTimeoutMs = 2000;
    // Bytes taken off the socket in one step at most, so that a flooding peer cannot hold the thread.
    static constexpr int readChunk = 4096;
    static constexpr int maxReadPerStep = 16 * readChunk;

    // Opens the connection's own Halvern binding; the processor is not owned and may be null.
    IpConnection(const std::string &address, IpProcessor *processor);
    virtual ~IpConnection();
    IpConnection(const IpConnection &) = delete;
    IpConnection &operator=(const IpConnection &) = delete;

    // Station thread. active: the station steps this connection (it was connected, or a connect is
    // being made); an inactive connection only reports requests that could not leave.
    // mayBeReadable false: the station's wait saw nothing arrive, so the socket is not looked at.
    // wakeFd, when not -1, becomes readable on a stop and ends a send that waits for room.
    void step(bool active, std::vector<IpStepEvent> &events, int wakeFd = -1, bool mayBeReadable = true);
    // Begins connecting when idle; true when already connected.
    bool connect();
    void disconnect();
    // After an unanswered request: closes and begins connecting again at once.
    void reconnect();
    // The descriptor and events the station's wait should watch; -1 when none.
    int getPollFd(short &events) const;
    // How long the station may wait before this connection needs a step.
    uint32_t getWaitMs(bool active, uint32_t upTo);
    int getState() const { return m_state; }
    // Connect attempts that came to an end (success or failure), since construction.
    unsigned getFinishedAttempts() const { return m_finishedAttempts; }

    // Any thread.
    void send(const DataPacket &message, bool expectReply, const std::string &address);
    bool queueBroadcast(const DataPacket &message, const std::string &address);
    void setReplyTimeout(uint32_t ms);
    void setKeepAlive(uint32_t ms);
    void setRetries(unsigned retries);
    void applyBroadcastSettings();
    // Called after a send from another thread so that the stepping thread looks at the queue.
    void setWakeUp(std::function<void()> wakeUp);

    bool isConnected() const { return m_connected.load(); }
    const std::string &getAddress() const { return m_address; }
    DataPacket getReceived();
    DataPacket getLastSent();
    DataPacket getLastReceived();

private:
    enum class Request { none, listener, keepAlive };

    void service(std::vector<IpStepEvent> &events, int wakeFd);
    void onReplyTimeout(std::vector<IpStepEvent> &events);
    void queueDueBroadcasts();
    bool transmit(const DataPacket &message, std::vector<IpStepEvent> &events, int wakeFd);
    void transmitQueued(std::vector<IpStepEvent> &events, int wakeFd);
    void receive(std::vector<IpStepEvent> &events);
    void processFrames(std::vector<IpStepEvent> &events);
    void handleFrame(const DataPacket &frame, std::vector<IpStepEvent> &events);
    // The socket is given up: peer gone, a stalled or garbled stream, a failed send. The back-off
    // then decides when to connect again; a request still awaited fails at once.
    void dropConnection(const char *why, std::vector<IpStepEvent> &events);
    // Bytes that never made a frame, logged before they are dropped.
    void logUnframed(bool garbage);

    void beginAttempt();
    void continueConnect();
    void failedAttempt();
    void connected();
    void reportState(bool up);

    // Connection lock held.
    void sendLocked(const DataPacket &message, Request kind);
    void clearReplyWait();
    void countFailure(unsigned attemptRow);
    void wake();

    const std::string m_address;
    IpProcessor *m_processor;
    uint32_t m_hostAddress = 0;
    uint16_t m_port = 0;
    bool m_addressValid = false;

    // Guards what callers on other threads and the station thread share: the messages, tries,
    // the reply and keep-alive timers, the kind of request awaited and the failed requests.
    mutable CriticalSection m_lock;
    Timeout m_replyTimer{defaultReplyTimeoutMs};
    unsigned m_tries = 0;
    unsigned m_maxTries = 1;
    DataPacket m_lastSent;
    DataPacket m_lastReceived;
    DataPacket m_received;
    Request m_awaited = Request::none;
    Request m_lastSentKind = Request::none;
    unsigned m_failedRequests = 0;
    Timeout m_keepAliveTimer{defaultKeepAliveMs};
    bool m_keepAliveEnabled = true;
    std::function<void()> m_wakeUp;

    ThreadSafeDeQue<DataPacket> m_sendQueue;
    ThreadSafeDeQue<DataPacket> m_flasherQueue;
    ThreadSafeDeQue<DataPacket> m_luminanceQueue;

    // Station thread only.
    std::atomic<bool> m_connected{false};
    int m_state = stateIdle;
    std::string m_buffer;
    IpMsgConverter m_converter;
    Socket m_socket;
    unsigned m_connectAttempts = 0;
    unsigned m_finishedAttempts = 0;
    bool m_attemptStarted = false;
    Timeout m_connectTimer{connectTimeoutMs};
    Timeout m_backOffTimer{backOffMs};
    Timeout m_insufficientBytesTimer{insufficientBytesMs};

    // Broadcast settings (connection lock).
    uint64_t m_flasherIntervalMs = 0;
    uint64_t m_luminanceIntervalMs = 0;
    Timer m_flasherTimer;
    Timer m_luminanceTimer;
    int m_broadcastMethod = ipbroadcast::methodUdp;
    int m_flasherBright = 0;
    int m_luminanceLevel = 1;
    int m_luminanceBright = 0;
};

// The UDP multicast send of the broadcasts: the message wrapped and sent as one datagram to the
// group (on this machine's segment only, looped back to local listeners). A text that is not an
// address and port sends to the default group. Unless silent, the main window hears that the
// sequence is complete, or aborted when nothing could be sent. True when the datagram left.
bool sendIpBroadcast(const DataPacket &message, const std::string &address, bool silent);
// As sendIpBroadcast, not silent, but a text that is not an address sends nothing.
bool sendIpDatagram(const DataPacket &message, const std::string &address);
