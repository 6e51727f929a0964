#pragma once
#include "comms/hdlc/SyncAdapter.h"
#include "core/base/ByteSequence.h"
#include "core/threads/Timeout.h"

#include <cstdint>
#include <memory>
#include <string>

class SDLCFrame;

// The synchronous serial adapter of the transponder link: opens the adapter's device by name,
// programs the line through the driver's configuration block and line settings, writes one SDLC
// frame at a time (keyed and echo-checked where the line needs it), reads replies with a time-out
// and counts the HDLC line statistics of every exchange.
//
// No thread and no lock of its own: one driver thread (polling driver or monitor) uses it at a
// time; the GUI thread opens it and restores its lines only while none runs. interrupt() may be
// called from any thread: it ends a wait for a reply at once, so that a stop never waits out a
// reply time-out.
class SccDevice {
public:
    static constexpr const char *defaultDeviceName = "SeaMac0";
    // The largest frame written or read; longer ones are refused and counted.
    static constexpr std::size_t maxFrameBytes = 100;
    static constexpr int interfaceModeCount = 4;
    static constexpr int clockModeCount = 3;
    static constexpr int speedCount = 3;
    static constexpr uint32_t defaultReplyTimeoutMs = 750;
    static constexpr uint32_t defaultTransmitTimeoutMs = 450;
    static constexpr uint32_t defaultBaudRate = 4800;

    SccDevice(const std::string &deviceName, int clockMode, uint8_t clockValue, int interfaceMode,
              int speedIndex, int optionA, int optionB);
    virtual ~SccDevice();
    SccDevice(const SccDevice &) = delete;
    SccDevice &operator=(const SccDevice &) = delete;

    bool open();
    void close();
    bool isOpen() const;

    bool setClockMode(int mode, uint8_t value);
    bool setInterfaceMode(int mode, int optionA, int optionB);
    bool setSpeed(int index);
    bool setBaudRate(uint32_t bitsPerSecond);
    bool restoreLines();
    // Programs the line again from the stored clock mode, interface mode and speed, as open() does,
    // and restores the modem lines: polling starts on the line as it was set, whatever changed it
    // behind the device's back since. True when every step succeeded.
    bool configure();
    bool setRts(bool on);
    bool setDtr(bool on);

    bool sendFrame(const SDLCFrame &frame);
    bool receiveFrame(SDLCFrame &frame);
    bool receiveFramePassive(SDLCFrame &frame);

    bool writeBytes(const ByteSequence &bytes, uint8_t address);
    bool readBytes(ByteSequence &bytes);
    bool readBytesPassive(ByteSequence &bytes);

    // Waits up to ms for a frame to read (the monitor's idle wait); ends early on interrupt().
    bool waitForFrame(int ms);
    void interrupt();

    int getLastError() const { return m_lastError; }
    uint8_t getAwaitedAddress() const { return m_awaitedAddress; }
    uint32_t getBaudRate() const { return m_baudRate; }
    uint32_t getReplyTimeout() const { return m_replyTimeout.getDuration(); }
    uint32_t getTransmitTimeout() const { return m_transmitTimeout.getDuration(); }
    SyncAdapter &adapter() { return *m_adapter; }

private:
    bool programLine();
    bool writeRaw(const uint8_t *bytes, std::size_t length, uint8_t address);
    bool checkEcho(const uint8_t *bytes, std::size_t length, uint8_t address);
    bool readRaw(uint8_t *buffer, std::size_t &count);
    bool readRawPassive(uint8_t *buffer, std::size_t &count);
    bool keyedTransmit();
    bool setReadNoWait();
    static void count(uint8_t address, int code);

    std::string m_deviceName;
    std::unique_ptr<SyncAdapter> m_adapter;
    int m_interfaceMode;
    int m_clockMode;
    uint8_t m_clockValue;
    int m_speedIndex;
    uint32_t m_baudRate = defaultBaudRate;
    int m_optionA;
    int m_optionB;
    bool m_rts = false;
    bool m_dtr = false;
    int m_lastError = 0;
    Timeout m_replyTimeout{defaultReplyTimeoutMs};
    Timeout m_transmitTimeout{defaultTransmitTimeoutMs};
    uint8_t m_awaitedAddress = 0;
};
