#pragma once
#include <array>
#include <cstdint>
#include <memory>

class SecondaryStation;
class TPRProcessor;

// The 256 secondary stations of LCC mode, which of them are enabled, and the round-robin cursor the
// polling driver takes them by. No lock: addresses are enabled and disabled only while the driver
// is stopped; its other calls during polling only read.
class SlaveLookup {
public:
    static constexpr int stationCount = 256;
    static constexpr uint8_t cursorAtRest = 255;

    SlaveLookup();
    virtual ~SlaveLookup();
    SlaveLookup(const SlaveLookup &) = delete;
    SlaveLookup &operator=(const SlaveLookup &) = delete;

    // Makes the 256 stations bound to the processor; earlier ones are discarded.
    void createStations(TPRProcessor *processor);
    void enable(uint8_t address);
    void enableList(const int32_t *addresses, int count);
    void disable(uint8_t address);
    void disableAll();
    void connectAll();
    // Every station back to DISCONNECTED with its sequence numbers, counters and queue cleared: the
    // start of a polling run, where each station connects anew.
    void resetAll();
    // The next enabled station after the cursor, or null when none is enabled.
    SecondaryStation *next();
    SecondaryStation *getEnabledStation(uint8_t address) const;
    SecondaryStation *getStation(uint8_t address) const;
    int getEnabledCount() const { return m_enabledCount; }

private:
    std::array<std::unique_ptr<SecondaryStation>, stationCount> m_stations;
    std::array<uint8_t, stationCount> m_enabled{};
    int m_enabledCount = 0;
    uint8_t m_cursor = cursorAtRest;
};
