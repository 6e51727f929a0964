#pragma once
#include <cstdint>

// One entry of an HDLC fault report message: which device, which fault, and whether the fault is
// present or has cleared. A short-lived value made by the transponder for each entry it receives.
class FaultReport {
public:
    // Fault types of the HDLC fault report.
    static constexpr int faultTypeCount = 14;
    static constexpr uint8_t UNOBTAINABLE = 1;
    static constexpr uint8_t MAINS_FAILED = 2;
    static constexpr uint8_t ASPECT_FAILED = 3;
    static constexpr uint8_t DIMMER_FAILED = 4;
    static constexpr uint8_t AMBER_FLASHER_FAILED = 5;
    static constexpr uint8_t FLASHER_SYNC_FAILED = 6;
    static constexpr uint8_t ASPECT_UNDEFINED = 7;
    static constexpr uint8_t BATTERY_CHARGER_FAULT = 8;
    static constexpr uint8_t ATS_LOOP_FAULT = 9;
    static constexpr uint8_t RED_FLASHER_FAILED = 10;
    static constexpr uint8_t FAN_FAILURE = 11;
    static constexpr uint8_t LINE_HOGGING = 12;
    static constexpr uint8_t SINGLE_LAMP_FAILURE = 13;
    static constexpr uint8_t HEATER_FAILED = 14;

    // Device types that the transponder hands on to a device.
    static constexpr uint8_t DEVICE_TYPE_SIGNAL = 3;
    static constexpr uint8_t DEVICE_TYPE_MESSAGE_SIGN = 64;

    FaultReport(uint8_t deviceType, uint8_t deviceAddress, uint8_t faultType, uint8_t faultData,
                uint8_t cleared);
    virtual ~FaultReport() = default;

    void clear();
    void setDeviceType(uint8_t deviceType) { m_deviceType = deviceType; }
    void setDeviceAddress(uint8_t deviceAddress) { m_deviceAddress = deviceAddress; }
    // Stores the type as received; only the types 1 to 14 raise a flag.
    void setFaultType(uint8_t faultType);
    void setFaultData(uint8_t faultData) { m_faultData = faultData; }

    uint8_t getDeviceType() const { return m_deviceType; }
    uint8_t getDeviceAddress() const { return m_deviceAddress; }
    uint8_t getFaultType() const { return m_faultType; }
    uint8_t getFaultData() const { return m_faultData; }
    // True when the entry reports the fault as present (its cleared byte is 0).
    bool isFault() const { return m_cleared == 0; }
    // The flag of one fault type 1 to 14; false for any other number.
    bool hasFlag(int faultType) const;

private:
    uint8_t m_flags[faultTypeCount];
    uint8_t m_deviceType = 0;
    uint8_t m_deviceAddress = 0;
    uint8_t m_faultType = 0;
    uint8_t m_faultData = 0;
    uint8_t m_cleared = 0;
};
