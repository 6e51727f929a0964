#pragma once
#include "core/base/ByteSequence.h"
#include "core/threads/Active.h"
#include "core/threads/Timeout.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class FrameReceiver;
class SlaveLookup;

// The driver thread of LCC mode, where the tester stands in for the LCC as primary station: it
// sends the periodic DIM or BRIGHT SIGNALS broadcast and polls the enabled secondary stations
// round-robin, one poll step at a time. On the GUI thread it takes the requests the main window
// builds: queued on the addressed station, logged as sent and given to the site model's LCC
// through the frame receiver. Replies reach the transponder message processor through the stations.
//
// The stations' queues lock themselves; the settings and the LCC number are written only while
// the thread is stopped, and only the GUI thread touches the sequence number.
class HDLCDriver : public Active {
public:
    static constexpr uint32_t defaultBroadcastPeriodMs = 60000;
    static constexpr uint32_t defaultPollDelayMs = 10;
    // A period at or below 0 s would broadcast on every pass: no broadcast comes sooner than this.
    static constexpr uint32_t minBroadcastPeriodMs = 1000;
    // Broadcasts waiting for a station to be polled; more are not queued (nor logged).
    static constexpr std::size_t maxQueuedBroadcasts = 16;
    static constexpr int lastSequenceNumber = 255;
    static constexpr int broadcastOn = 0;

    // Neither is owned; both outlive the driver.
    HDLCDriver(FrameReceiver &receiver, SlaveLookup &lookup);
    ~HDLCDriver() override;

    void applySettings();
    void setLccNumber(uint8_t number) { m_lccNumber = number; }
    uint8_t getLccNumber() const { return m_lccNumber; }
    int getSequenceNumber() const { return m_sequenceNumber; }
    int nextSequenceNumber();

    // lcc: the LCC number of the site model to give the message to; negative for none.
    void sendMessage(int lcc, const ByteSequence &information, const ByteSequence &message, uint8_t address);
    void sendMessages(int lcc, const ByteSequence parts[], int count, const ByteSequence &message,
                      uint8_t address);

    bool stop(uint32_t timeoutMs) override;

    uint32_t getBroadcastPeriod() const { return m_broadcastPeriodMs; }
    uint32_t getPollDelay() const { return m_pollDelayMs; }

protected:
    int run() override;

private:
    void checkBroadcastTimer();
    void sendBroadcast();
    // Sleeps up to ms; a stop ends the wait at once.
    void pause(uint32_t ms);

    uint8_t m_lccNumber = 0;
    uint32_t m_broadcastPeriodMs = defaultBroadcastPeriodMs;
    int m_dimBright = 0;
    Timeout m_broadcastTimer;
    uint32_t m_pollDelayMs = defaultPollDelayMs;
    FrameReceiver &m_receiver;
    SlaveLookup &m_lookup;
    int m_sequenceNumber = 0;

    std::mutex m_waitMutex;
    std::condition_variable m_wake;
};
