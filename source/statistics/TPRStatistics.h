#pragma once
#include "core/base/Singleton.h"
#include "statistics/ClassLock.h"
#include "statistics/CounterRows.h"

#include <cstdint>

// Transponder fault counters, per transponder address (row 0 the totals). Process-wide singleton;
// every operation takes the class lock.
class TPRStatistics : public Singleton<TPRStatistics> {
public:
    // In the order the statistics window labels them.
    enum Counter : int {
        Unobtainable = 0,
        MainsFailed = 1,
        BatteryChargerFault = 2,
        FanFailure = 3,
        LineHogging = 4,
        HeaterFailed = 5,
    };

    static constexpr int counterCount = 6;
    static constexpr int rowCount = statistics::rowCount;

    virtual ~TPRStatistics();

    void reset();

    // Adds 1 to the transponder's row and to row 0 (row 0 alone for address 0), like the other
    // statistics, for the transponder code to count its fault reports with.
    void increment(uint8_t address, int index);
    uint64_t getCount(uint8_t address, int index) const;

private:
    friend class Singleton<TPRStatistics>;
    TPRStatistics();
    TPRStatistics(const TPRStatistics &) = delete;
    TPRStatistics &operator=(const TPRStatistics &) = delete;

    void clear();

    CounterRows<TPRStatistics, counterCount> m_counts;
};
