#include "comms/hdlc/SccDevice.h"

#include "comms/hdlc/SDLCFrame.h"
#include "core/settings/Configuration.h"
#include "core/threads/CurrentWorker.h"
#include "platform/Clock.h"
#include "statistics/HDLCStatistics.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::array<uint32_t, SccDevice::speedCount> speedRates = {2400, 4800, 9600};
// Keyed transmit by speed index: the wait between keying and releasing, and the write time-out.
constexpr std::array<uint32_t, SccDevice::speedCount> keyWaitMs = {8, 4, 2};
constexpr std::array<uint32_t, SccDevice::speedCount> keyedWriteTimeoutMs = {330, 165, 165};
constexpr int keyedClockMode = 2;
constexpr int echoInterfaceMode = 2;
constexpr int handshakeInterfaceMode = 3;
// The longest single wait of a reply read: a stop is noticed at least this often even if no
// wake-up reaches the adapter.
constexpr int replyWaitSliceMs = 50;

// Offsets of the configuration block that the line programming writes.
constexpr std::size_t clockSourceOffset = 104;
constexpr std::size_t clockValueOffset = 102;
constexpr std::size_t baudOffset = 48;
constexpr uint8_t clockSourceExternal = 2;
constexpr int fieldUnchanged = -1;

struct BlockField {
    std::size_t offset;
    int width; // bytes: 1 or 4
    // Value per interface mode; fieldUnchanged leaves the driver's value.
    std::array<int, SccDevice::interfaceModeCount> value;
};

// The fields that do not depend on the interface options.
constexpr std::array<BlockField, 16> fixedFields = {{
    {4, 4, {2, 2, 7, 2}},
    {8, 4, {4, 4, 4, 4}},
    {16, 4, {0, 4, 0, 0}},
    {20, 4, {0, 0, 0, 0}},
    {24, 1, {8, 8, 8, 8}},
    {27, 1, {0, 0, 0, 0}},
    {28, 1, {0, 0, 0, 0}},
    {32, 4, {4, 4, 4, 4}},
    {60, 1, {0, 0, 0, 0}},
    {68, 4, {0x8408, 0x8408, 0x8408, 0x8408}},
    {72, 1, {1, 1, 1, 1}},
    {84, 4, {2, 3, 3, 2}},
    {88, 4, {1, 1, 1, 1}},
    {93, 1, {0, 0, 0, 0}},
    {clockValueOffset, 1, {0, 0, 0, fieldUnchanged}},
    {clockSourceOffset, 4, {2, 2, 2, fieldUnchanged}},
}};
constexpr BlockField clockDividerField = {116, 4, {3, 3, 3, fieldUnchanged}};
constexpr std::size_t txClockOffset = 36;
constexpr std::size_t txInvertOffset = 40;
constexpr std::size_t encodingOffset = 76;

void put(SyncAdapter::ConfigBlock &block, std::size_t offset, int width, uint32_t value)
{
    for (int i = 0; i < width; ++i)
        block[offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void put(SyncAdapter::ConfigBlock &block, const BlockField &field, int mode)
{
    const int value = field.value[static_cast<std::size_t>(mode)];
    if (value != fieldUnchanged)
        put(block, field.offset, field.width, static_cast<uint32_t>(value));
}

} // namespace

SccDevice::SccDevice(const std::string &deviceName, int clockMode, uint8_t clockValue, int interfaceMode,
                     int speedIndex, int optionA, int optionB)
    : m_deviceName(deviceName), m_adapter(SyncAdapter::create(deviceName)), m_interfaceMode(interfaceMode),
      m_clockMode(clockMode), m_clockValue(clockValue), m_speedIndex(speedIndex), m_optionA(optionA),
      m_optionB(optionB)
{
}

SccDevice::~SccDevice()
{
    close();
}

void SccDevice::count(uint8_t address, int code)
{
    HDLCStatistics::getInstance()->increment(address, code);
}

bool SccDevice::open()
{
    close();
    m_adapter->open(m_deviceName);
    // Applied whether or not the open worked: on a closed device they fail quietly.
    programLine();
    Configuration *settings = Configuration::getInstance();
    m_replyTimeout.setDuration(static_cast<uint32_t>(std::max(0, settings->getHDLCRxTimeout())));
    m_transmitTimeout.setDuration(static_cast<uint32_t>(std::max(0, settings->getHDLCTxTimeout())));
    return isOpen();
}

void SccDevice::close()
{
    m_adapter->close();
}

bool SccDevice::isOpen() const
{
    return m_adapter->isOpen();
}

bool SccDevice::setClockMode(int mode, uint8_t value)
{
    if (mode < 0 || mode >= clockModeCount)
        return false;
    m_clockMode = mode;
    m_clockValue = value;
    SyncAdapter::ConfigBlock block;
    if (!m_adapter->readConfig(block))
        return false;
    if (mode != 0) {
        put(block, clockSourceOffset, 4, clockSourceExternal);
        put(block, clockValueOffset, 1, value);
    }
    return m_adapter->writeConfig(block);
}

bool SccDevice::setInterfaceMode(int mode, int optionA, int optionB)
{
    if (mode < 0 || mode >= interfaceModeCount)
        return false;
    m_interfaceMode = mode;
    m_optionA = optionA;
    m_optionB = optionB;
    SyncLineSettings line;
    SyncAdapter::ConfigBlock block;
    if (!m_adapter->getLine(line) || !m_adapter->readConfig(block))
        return false;
    for (const BlockField &field : fixedFields)
        put(block, field, mode);
    put(block, clockDividerField, mode);
    const bool echoLine = mode == echoInterfaceMode;
    put(block, txClockOffset, 4, echoLine || optionB == 0 ? 4 : 2);
    put(block, txInvertOffset, 1, !echoLine && optionB == 0 ? 1 : 0);
    // Mode 3 takes the encoding of option A as modes 0 and 1 do.
    put(block, encodingOffset, 4, echoLine || optionA == 1 ? 7 : 1);
    put(block, baudOffset, 4, m_baudRate);

    line.baudRate = m_baudRate;
    line.parity = false;
    line.dsrFlow = false;
    if (mode != handshakeInterfaceMode)
        line.ctsFlow = mode == 1;
    line.rtsControl = mode == 0                        ? SyncLineSettings::rtsDisable
                      : mode == handshakeInterfaceMode ? SyncLineSettings::rtsEnable
                                                       : SyncLineSettings::rtsToggle;
    if (mode == handshakeInterfaceMode) {
        setRts(true);
        setDtr(true);
    }
    const bool lineSet = m_adapter->setLine(line);
    return m_adapter->writeConfig(block) && lineSet;
}

bool SccDevice::setSpeed(int index)
{
    if (index < 0 || index >= speedCount)
        return false;
    m_speedIndex = index;
    return setBaudRate(speedRates[static_cast<std::size_t>(index)]);
}

bool SccDevice::setBaudRate(uint32_t bitsPerSecond)
{
    SyncLineSettings line;
    SyncAdapter::ConfigBlock block;
    if (!m_adapter->getLine(line) || !m_adapter->readConfig(block))
        return false;
    line.baudRate = bitsPerSecond;
    put(block, baudOffset, 4, bitsPerSecond);
    m_adapter->setLine(line);
    m_adapter->writeConfig(block);
    if (!m_adapter->getLine(line))
        return false;
    m_baudRate = line.baudRate;
    return m_baudRate == bitsPerSecond;
}

// The clock mode first: the interface mode of lines 0 to 2 overwrites what it sets.
bool SccDevice::programLine()
{
    const bool clock = setClockMode(m_clockMode, m_clockValue);
    const bool lineMode = setInterfaceMode(m_interfaceMode, m_optionA, m_optionB);
    const bool speed = setSpeed(m_speedIndex);
    return clock && lineMode && speed;
}

bool SccDevice::configure()
{
    const bool programmed = programLine();
    return restoreLines() && programmed;
}

bool SccDevice::restoreLines()
{
    SyncAdapter::ConfigBlock block;
    if (!m_adapter->readConfig(block) || !m_adapter->writeConfig(block))
        return false;
    const bool rts = setRts(m_rts);
    return setDtr(m_dtr) && rts;
}

bool SccDevice::setRts(bool on)
{
    m_rts = on;
    return m_adapter->setRts(on);
}

bool SccDevice::setDtr(bool on)
{
    m_dtr = on;
    return m_adapter->setDtr(on);
}

bool SccDevice::sendFrame(const SDLCFrame &frame)
{
    uint8_t address = 0;
    frame.getAddress(address);
    return writeBytes(frame.bytes(), address);
}

bool SccDevice::writeBytes(const ByteSequence &bytes, uint8_t address)
{
    return writeRaw(bytes.data(), bytes.size(), address);
}

bool SccDevice::keyedTransmit()
{
    const std::size_t speed = static_cast<std::size_t>(std::clamp(m_speedIndex, 0, speedCount - 1));
    m_transmitTimeout.setDuration(keyedWriteTimeoutMs[speed]);
    if (!m_adapter->setTransmitKey(SyncAdapter::keyTransmitter))
        return false;
    // A sleep is precise enough: the thread wakes within its timer slack (50 us by default).
    platform::sleepMs(keyWaitMs[speed]);
    return m_adapter->setTransmitKey(SyncAdapter::releaseTransmitter);
}

bool SccDevice::writeRaw(const uint8_t *bytes, std::size_t length, uint8_t address)
{
    const bool broadcast = address == SDLCFrame::broadcastAddress;
    if (broadcast)
        count(0, HDLCStatistics::FramesBroadcast);
    if (m_clockMode == keyedClockMode && !keyedTransmit())
        return false;
    m_awaitedAddress = 0;
    bool written = false;
    std::size_t sent = 0;
    if (length > maxFrameBytes) {
        // The driver takes no more in one frame: refused rather than cut.
        m_lastError = SyncAdapter::frameTooLong;
        count(address, HDLCStatistics::TransmitFailures);
    } else {
        SyncTimeouts timeouts;
        m_adapter->getTimeouts(timeouts);
        timeouts.writeTotalMultiplier = 0;
        timeouts.writeTotalConstant = m_transmitTimeout.getDuration();
        m_adapter->setTimeouts(timeouts);
        int error = 0;
        written = m_adapter->write(bytes, length, sent, error);
        if (!written) {
            m_lastError = error;
            count(address, HDLCStatistics::TransmitFailures);
        }
    }
    if (written && m_interfaceMode == echoInterfaceMode && !checkEcho(bytes, length, address))
        return false;
    if (!broadcast) {
        count(address, HDLCStatistics::FramesTransmitted);
        m_awaitedAddress = address;
    }
    return written && sent == length;
}

bool SccDevice::checkEcho(const uint8_t *bytes, std::size_t length, uint8_t address)
{
    if (!setReadNoWait())
        return false;
    uint8_t echo[maxFrameBytes];
    std::size_t got = 0;
    bool read = false;
    m_transmitTimeout.start();
    do {
        int error = 0;
        read = m_adapter->read(echo, maxFrameBytes, got, error) && got > 0;
        if (!read)
            m_adapter->waitReadable(static_cast<int>(m_transmitTimeout.getRemaining()));
    } while (!read && m_transmitTimeout.notExpired());
    if (!read)
        return false;
    if (got != length || std::memcmp(echo, bytes, length) != 0) {
        count(address, HDLCStatistics::TransmitErrors);
        return false;
    }
    return true;
}

bool SccDevice::setReadNoWait()
{
    SyncTimeouts timeouts;
    if (!m_adapter->getTimeouts(timeouts))
        return false;
    timeouts.readInterval = SyncTimeouts::readIntervalNoWait;
    timeouts.readTotalMultiplier = 0;
    timeouts.readTotalConstant = 0;
    return m_adapter->setTimeouts(timeouts);
}

bool SccDevice::readRaw(uint8_t *buffer, std::size_t &got)
{
    got = 0;
    if (!setReadNoWait())
        return false;
    m_replyTimeout.start();
    bool ok = true;
    int error = 0;
    for (;;) {
        ok = m_adapter->read(buffer, maxFrameBytes, got, error);
        if (!ok || got > 0 || m_replyTimeout.hasExpired() || CurrentWorker::isStopRequested())
            break;
        const int remaining = static_cast<int>(m_replyTimeout.getRemaining());
        m_adapter->waitReadable(std::clamp(remaining, 1, replyWaitSliceMs));
    }
    if (ok && got == 0 && m_replyTimeout.hasExpired() && m_awaitedAddress != 0) {
        count(m_awaitedAddress, HDLCStatistics::ReceiveTimeouts);
        m_awaitedAddress = 0;
    }
    if (ok)
        return got > 0;
    m_lastError = error;
    if (m_awaitedAddress != 0) {
        if (error == SyncAdapter::crcError) {
            count(m_awaitedAddress, HDLCStatistics::InvalidFrames);
            m_awaitedAddress = 0;
        } else {
            count(m_awaitedAddress, HDLCStatistics::ReceiveFailures);
        }
    }
    return false;
}

bool SccDevice::readRawPassive(uint8_t *buffer, std::size_t &got)
{
    got = 0;
    if (!setReadNoWait())
        return false;
    int error = 0;
    if (!m_adapter->read(buffer, maxFrameBytes, got, error)) {
        m_lastError = error;
        count(0, error == SyncAdapter::crcError ? HDLCStatistics::InvalidFrames
                                                : HDLCStatistics::ReceiveFailures);
        return false;
    }
    return got > 0;
}

bool SccDevice::readBytes(ByteSequence &bytes)
{
    uint8_t buffer[maxFrameBytes];
    std::size_t got = 0;
    if (!readRaw(buffer, got))
        return false;
    bytes.insert(bytes.end(), buffer, buffer + got);
    return true;
}

bool SccDevice::readBytesPassive(ByteSequence &bytes)
{
    uint8_t buffer[maxFrameBytes];
    std::size_t got = 0;
    if (!readRawPassive(buffer, got))
        return false;
    bytes.insert(bytes.end(), buffer, buffer + got);
    return true;
}

bool SccDevice::receiveFrame(SDLCFrame &frame)
{
    ByteSequence bytes;
    if (!readBytes(bytes))
        return false;
    frame = SDLCFrame(bytes, false);
    const uint8_t awaited = m_awaitedAddress;
    if (frame.isInvalid()) {
        if (awaited != 0)
            count(awaited, HDLCStatistics::InvalidFrames);
        m_awaitedAddress = 0;
        return false;
    }
    uint8_t address = 0;
    frame.getAddress(address);
    if (awaited != 0 && address != awaited)
        count(awaited, HDLCStatistics::ReceiveErrors);
    if (frame.hasCI() && frame.getCI() == 0xFF)
        count(awaited, HDLCStatistics::InvalidCI);
    count(awaited, HDLCStatistics::FramesReceived);
    return true;
}

bool SccDevice::receiveFramePassive(SDLCFrame &frame)
{
    ByteSequence bytes;
    if (!readBytesPassive(bytes))
        return false;
    frame = SDLCFrame(bytes, false);
    if (frame.isInvalid()) {
        count(0, HDLCStatistics::InvalidFrames);
        return false;
    }
    uint8_t address = 0;
    frame.getAddress(address);
    count(address == SDLCFrame::broadcastAddress ? 0 : address, HDLCStatistics::FramesReceived);
    return true;
}

bool SccDevice::waitForFrame(int ms)
{
    return m_adapter->waitReadable(ms);
}

void SccDevice::interrupt()
{
    m_adapter->wake();
}
