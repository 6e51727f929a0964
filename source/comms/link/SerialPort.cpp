#include "comms/link/SerialPort.h"

#include "core/settings/Configuration.h"
#include "platform/Trace.h"

#include <cerrno>

SerialPort::SerialPort(int portNumber, int baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
                       uint32_t readTotalConstant, uint32_t writeTotalConstant, uint32_t readInterval,
                       int dtrControl, int rtsControl, bool dsrSensitivity, bool ctsFlow, bool dsrFlow,
                       std::unique_ptr<platform::SerialLine> line)
    : m_baudRate(baudRate), m_dataBits(dataBits), m_ctsFlow(ctsFlow), m_dsrFlow(dsrFlow),
      m_dsrSensitivity(dsrSensitivity), m_dtrControl(dtrControl), m_parity(parity), m_portNumber(portNumber),
      m_readInterval(readInterval), m_readTotalConstant(readTotalConstant), m_rtsControl(rtsControl),
      m_stopBits(stopBits), m_writeTotalConstant(writeTotalConstant),
      m_line(line ? std::move(line) : platform::createPosixSerialLine())
{
}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::configure(int portNumber, int baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits,
                           uint32_t readTotalConstant, uint32_t writeTotalConstant, uint32_t readInterval,
                           int dtrControl, int rtsControl, bool dsrSensitivity, bool ctsFlow, bool dsrFlow)
{
    m_portNumber = portNumber;
    m_baudRate = baudRate;
    m_dataBits = dataBits;
    m_parity = parity;
    m_stopBits = stopBits;
    m_readTotalConstant = readTotalConstant;
    m_writeTotalConstant = writeTotalConstant;
    m_readInterval = readInterval;
    m_dtrControl = dtrControl;
    m_rtsControl = rtsControl;
    m_dsrSensitivity = dsrSensitivity;
    m_ctsFlow = ctsFlow;
    m_dsrFlow = dsrFlow;
}

bool SerialPort::open()
{
    if (m_portNumber == 0) {
        m_devicePath.clear();
        m_openError = ENOENT;
        return false;
    }
    return openPort(m_portNumber);
}

bool SerialPort::openPort(int number)
{
    m_devicePath = Configuration::getInstance()->getPortPath(number);
    close();
    m_vanished = false;
    if (!m_line->open(m_devicePath)) {
        m_openError = m_line->getOpenError();
        return false;
    }
    m_openError = 0;
    m_portNumber = number;
    applyTimeouts();
    applyLineSettings();
    return true;
}

void SerialPort::applyTimeouts()
{
    // Reads never block and writes are bounded per call (write), so there is nothing to set on
    // the device: the read interval and read total constant only ever asked for non-blocking reads.
}

void SerialPort::applyLineSettings()
{
    if (!isOpen())
        return;
    platform::SerialLineSettings settings;
    settings.baudRate = m_baudRate;
    settings.dataBits = m_dataBits;
    settings.parity = m_parity;
    settings.stopBits = m_stopBits;
    settings.dtrControl = m_dtrControl;
    settings.rtsControl = m_rtsControl;
    settings.ctsFlow = m_ctsFlow;
    settings.dsrFlow = m_dsrFlow;
    settings.dsrSensitivity = m_dsrSensitivity;
    // A pty refuses some of this; the port is used all the same.
    if (!m_line->configure(settings))
        platform::tracef("SerialPort: line settings of COM%d not fully applied", m_portNumber);
    m_line->purge(true, true);
}

void SerialPort::close()
{
    if (!isOpen())
        return;
    m_line->purge(true, true);
    m_line->close();
}

bool SerialPort::isOpen() const
{
    return m_line->isOpen();
}

bool SerialPort::write(const uint8_t *bytes, int count)
{
    if (!isOpen())
        return false;
    // What arrived before the frame goes is thrown away. What arrives while and after it leaves is
    // kept: a device may answer the moment the last bit has left, before any purge after the write
    // could run, so the echo of a two-wire line is left to the reader, who knows the frame.
    m_line->purge(true, false);
    const int written = m_line->write(bytes, count, m_writeTotalConstant);
    m_writeHandedAt = std::chrono::steady_clock::now();
    if (written < 0) {
        m_errorWord = errorIo;
        m_lineError = true;
        return false;
    }
    // Back when the frame is on the line.
    m_line->drain(m_writeTotalConstant);
    m_lineError = false;
    m_errorWord = 0;
    return written == count;
}

bool SerialPort::readByte(uint8_t &byte)
{
    if (!isOpen())
        return false;
    uint32_t errors = 0;
    const platform::LineRead result = m_line->readByte(m_readByte, errors);
    if (result == platform::LineRead::lost) {
        platform::tracef("SerialPort: COM%d (%s) has gone", m_portNumber, m_devicePath.c_str());
        m_vanished = true;
        m_line->close();
        m_errorWord = 0;
        m_lineError = false;
        return false;
    }
    m_errorWord = errors;
    m_lineError = m_errorWord != 0;
    if (result != platform::LineRead::byte)
        return false;
    byte = m_readByte;
    return true;
}

bool SerialPort::getLineErrors(bool &lineBreak, bool &framing, bool &ioError, bool &overrun,
                               bool &receiveOverflow, bool &parity, bool &transmitFull) const
{
    lineBreak = (m_errorWord & errorBreak) != 0;
    framing = (m_errorWord & errorFraming) != 0;
    ioError = (m_errorWord & errorIo) != 0;
    overrun = (m_errorWord & errorOverrun) != 0;
    receiveOverflow = (m_errorWord & errorReceiveOverflow) != 0;
    parity = (m_errorWord & errorParity) != 0;
    transmitFull = (m_errorWord & errorTransmitFull) != 0;
    return m_lineError;
}

void SerialPort::setDtr(bool raised)
{
    if (isOpen() && m_dtrControl != controlHandshake)
        m_line->setDtr(raised);
}

void SerialPort::setRts(bool raised)
{
    if (isOpen() && m_rtsControl != controlHandshake)
        m_line->setRts(raised);
}

bool SerialPort::waitForByte(uint32_t timeoutUs)
{
    return m_line->waitReadable(timeoutUs);
}

void SerialPort::interrupt()
{
    m_line->interrupt();
}
