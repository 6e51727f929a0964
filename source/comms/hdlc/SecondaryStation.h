#pragma once
#include "core/base/ByteSequence.h"
#include "core/threads/ThreadSafeDeQue.h"
#include "core/threads/Timeout.h"

#include <atomic>
#include <cstdint>

class SccDevice;
class SDLCFrame;
class TPRProcessor;

// The primary's side of the SDLC link to one outstation address: link state, send and receive
// sequence numbers, reply time-out and retries, and the queue of information fields waiting for
// that transponder. All stations share one queue of broadcasts, which go to address 255 ahead of
// everything else. The polling driver runs one poll step of one station at a time.
//
// The link state and counters belong to the polling thread; the queues lock themselves, so the GUI
// thread may queue messages while it polls. Every frame sent and every receive attempt goes to the
// transponder message processor.
class SecondaryStation {
public:
    enum LinkState : int { DISCONNECTED = 1, ERROR = 4, CONNECTED = 5, IDLE = 7 };
    enum Awaited : int {
        AWAIT_NONE = 0,
        AWAIT_UA_DISC = 1,
        AWAIT_I_REPLY = 2,
        AWAIT_POLL_REPLY = 3,
        AWAIT_UA_SNRM = 5,
        STEP_FINISHED = 9,
    };

    static constexpr uint32_t defaultReplyTimeoutMs = 1000;
    static constexpr int defaultMaxRetries = 3;
    static constexpr uint32_t sequenceModulus = 8;

    SecondaryStation(uint8_t address, TPRProcessor *processor);
    virtual ~SecondaryStation() = default;
    SecondaryStation(const SecondaryStation &) = delete;
    SecondaryStation &operator=(const SecondaryStation &) = delete;

    void reset();
    void connect();
    // One poll step; true when the driver may move on to the next station.
    bool poll();
    void queueMessage(const ByteSequence &information);
    static void queueBroadcast(const ByteSequence &information);
    static std::size_t broadcastCount();
    static void clearBroadcasts();
    void getLinkFlags(bool &linkEstablished, bool &informationReceived) const;

    // The adapter all stations send and receive through; null detaches them (end of the mode).
    static void setSccDevice(SccDevice *device);
    // Ends a wait for a reply on the adapter at once (a stop of the polling thread).
    static void interruptDevice();
    // The reply time-out that reset() gives a station (1000 ms; tests shorten it).
    static void setDefaultReplyTimeout(uint32_t ms);

    uint8_t getAddress() const { return m_address; }
    int getLinkState() const { return m_linkState; }
    int getAwaited() const { return m_awaited; }
    uint32_t getSendSequence() const { return m_vs; }
    uint32_t getReceiveSequence() const { return m_vr; }
    std::size_t queuedCount() const { return m_queue.size(); }

private:
    void sendStep();
    void receiveStep();
    void handleFrame(const SDLCFrame &frame);
    void checkTimeout();
    void transmit(const SDLCFrame &frame);
    void resetLink(LinkState next);
    void await(Awaited awaited);

    const uint8_t m_address;
    TPRProcessor *m_processor;
    int m_awaited = AWAIT_NONE;
    int m_replies = 0;
    int m_linkState = IDLE;
    ThreadSafeDeQue<ByteSequence> m_queue;
    Timeout m_replyTimeout;
    int m_retries = 0;
    uint32_t m_vs = 0;
    uint32_t m_vr = 0;
    int m_maxRetries = defaultMaxRetries;
    // Written by the polling thread, read by the GUI's once-a-second refresh.
    std::atomic<bool> m_linkEstablished = false;
    std::atomic<bool> m_informationReceived = false;
};
