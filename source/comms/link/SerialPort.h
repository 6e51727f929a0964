#pragma once
#include "platform/SerialLine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// The thin layer between the RS485 driver and a serial device: it keeps the line settings, opens
// the port by number (the number maps to a device path through the settings), reads one byte at a
// time without blocking, writes a whole frame, drives DTR and RTS by hand and reports the line
// errors of the last read. It knows nothing of frames or devices. Only the driver's thread uses
// it, apart from interrupt().
class SerialPort {
public:
    // Line-error bits of the error word, as getLineErrors hands them out.
    static constexpr uint32_t errorBreak = platform::lineError::lineBreak;
    static constexpr uint32_t errorFraming = platform::lineError::framing;
    static constexpr uint32_t errorIo = platform::lineError::ioError;
    static constexpr uint32_t errorOverrun = platform::lineError::overrun;
    static constexpr uint32_t errorReceiveOverflow = platform::lineError::receiveOverflow;
    static constexpr uint32_t errorParity = platform::lineError::parity;
    static constexpr uint32_t errorTransmitFull = platform::lineError::transmitFull;

    // Control codes of the DTR and RTS lines.
    static constexpr int controlDisable = 0;
    static constexpr int controlEnable = 1;
    static constexpr int controlHandshake = 2;
    static constexpr int controlToggle = 3; // RTS only

    SerialPort(int portNumber, int baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
               uint32_t readTotalConstant, uint32_t writeTotalConstant, uint32_t readInterval, int dtrControl,
               int rtsControl, bool dsrSensitivity, bool ctsFlow, bool dsrFlow,
               std::unique_ptr<platform::SerialLine> line = nullptr);
    virtual ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Stores the settings; an open port keeps its line until it is opened again.
    void configure(int portNumber, int baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
                   uint32_t readTotalConstant, uint32_t writeTotalConstant, uint32_t readInterval,
                   int dtrControl, int rtsControl, bool dsrSensitivity, bool ctsFlow, bool dsrFlow);

    // False for port 0; otherwise openPort with the stored number.
    bool open();
    // Closes any open port first; opens the device path of port `number`.
    bool openPort(int number);
    void applyTimeouts();
    void applyLineSettings();
    void close();
    bool isOpen() const;

    // Throws away what was received and not read, writes the whole frame and waits until it has
    // left the transmitter. What arrives from then on (the echo of a two-wire line, an answer) is
    // kept for the reader. False when closed or not all written.
    bool write(const uint8_t *bytes, int count);
    // When the last write had handed its bytes to the device: the frame's first bit left no later.
    std::chrono::steady_clock::time_point getWriteHandedAt() const { return m_writeHandedAt; }
    // Never blocks; true when a byte arrived. The error word afterwards holds its line errors.
    bool readByte(uint8_t &byte);
    bool getLineErrors(bool &lineBreak, bool &framing, bool &ioError, bool &overrun, bool &receiveOverflow,
                       bool &parity, bool &transmitFull) const;
    void setDtr(bool raised);
    void setRts(bool raised);

    // Waits until a byte may be read, at most the given time; wakes early on interrupt() (any
    // thread). While closed it waits for interrupt() alone. False when no byte is ready.
    bool waitForByte(uint32_t timeoutUs);
    void interrupt();

    // The last read found the device gone (unplugged, or the far end of a pty closed); the port
    // has been closed.
    bool hasVanished() const { return m_vanished; }

    int getPortNumber() const { return m_portNumber; }
    int getBaudRate() const { return m_baudRate; }
    uint8_t getDataBits() const { return m_dataBits; }
    uint8_t getParity() const { return m_parity; }
    uint8_t getStopBits() const { return m_stopBits; }
    uint32_t getWriteTotalConstant() const { return m_writeTotalConstant; }
    uint32_t getReadTotalConstant() const { return m_readTotalConstant; }
    uint32_t getReadInterval() const { return m_readInterval; }
    uint32_t getErrorWord() const { return m_errorWord; }
    // The device path the last open used.
    const std::string &getDevicePath() const { return m_devicePath; }
    // Why the last open failed (an errno value); 0 after one that succeeded.
    int getOpenError() const { return m_openError; }

private:
    int m_baudRate;
    uint8_t m_dataBits;
    bool m_lineError = false;
    bool m_ctsFlow;
    bool m_dsrFlow;
    bool m_dsrSensitivity;
    int m_dtrControl;
    uint32_t m_errorWord = 0;
    uint8_t m_parity;
    int m_portNumber;
    uint32_t m_readInterval;
    uint32_t m_readTotalConstant;
    int m_rtsControl;
    uint8_t m_stopBits;
    uint8_t m_readByte = 0;
    uint32_t m_writeTotalConstant;

    std::unique_ptr<platform::SerialLine> m_line;
    std::string m_devicePath;
    int m_openError = 0;
    bool m_vanished = false;
    std::chrono::steady_clock::time_point m_writeHandedAt{};
};
