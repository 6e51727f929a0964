#pragma once
#include "core/base/Singleton.h"
#include "statistics/ClassLock.h"
#include "statistics/CounterRows.h"

#include <cstdint>

// Counters of the SDLC/HDLC transponder links, per station address (row 0 the totals): line events
// and the HDLC messages of each CI. Process-wide singleton; every operation takes the class lock.
class HDLCStatistics : public Singleton<HDLCStatistics> {
public:
    enum LineCode : int {
        FramesBroadcast = 0,
        FramesTransmitted = 1,
        FramesReceived = 2,
        TransmitErrors = 3,
        TransmitFailures = 4,
        ReceiveErrors = 5,
        ReceiveFailures = 6,
        ReceiveTimeouts = 7,
        InvalidFrames = 8,
        InvalidCI = 9,
    };

    static constexpr int lineCount = 10;
    static constexpr int messageCount = 256;
    static constexpr int rowCount = statistics::rowCount;

    virtual ~HDLCStatistics();

    void reset();

    void increment(uint8_t address, int code);
    void incrementMessage(uint8_t address, uint8_t ci);
    uint64_t getCount(uint8_t address, int code) const;
    uint64_t getMessageCount(uint8_t address, uint8_t ci) const;
    uint64_t getTotal(int code) const;

private:
    friend class Singleton<HDLCStatistics>;
    HDLCStatistics();
    HDLCStatistics(const HDLCStatistics &) = delete;
    HDLCStatistics &operator=(const HDLCStatistics &) = delete;

    void clear();

    CounterRows<HDLCStatistics, lineCount> m_counts;
    CounterRows<HDLCStatistics, messageCount> m_messageCounts;
};
