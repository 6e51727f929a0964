/*
 * Implements the simulated devices. answer() records each request, then replies only to a
 * five-byte, non-broadcast frame with a correct check byte for a known device. replyBytes()
 * chooses the reply by control code and keeps per-address multi-message buffers, which are read
 * back through multiMessageData() and completedMultiMessages(). Each public method takes m_mutex;
 * answer() notifies m_changed after unlocking, so waitForReceived() wakes on every recorded
 * request.
 */
#include "support/OutstationSimulator.h"

namespace {
constexpr uint8_t codeSet = 0x20;
constexpr uint8_t codeAcknowledgement = 0x21;
constexpr uint8_t codeStatusRequest = 0x22;
constexpr uint8_t codeStatusReply = 0x23;
constexpr uint8_t codeTest = 0x24;
constexpr uint8_t codeRequestTestResult = 0x25;
constexpr uint8_t codeTestResult = 0x26;
constexpr uint8_t codeMultiMessageIncomplete = 0x2B;
constexpr uint8_t codeMultiMessageComplete = 0x2C;
constexpr uint8_t codeDeviceModificationRequest = 0x30;
constexpr uint8_t codeDeviceModificationReply = 0x31;
// Requests to this address are recorded but never answered.
constexpr uint8_t broadcastAddress = 0xFF;
} // namespace

void OutstationSimulator::addDevice(const Device &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An existing device at the same address is replaced whole; its multi-message buffers in the
    // other maps stay.
    m_devices[device.address] = device;
}

void OutstationSimulator::removeDevice(uint8_t address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.erase(address);
}

void OutstationSimulator::setSilent(uint8_t address, bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unknown addresses are ignored here and in setStatus().
    auto it = m_devices.find(address);
    if (it != m_devices.end())
        it->second.silent = silent;
}

void OutstationSimulator::setStatus(uint8_t address, uint8_t data1, uint8_t data2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(address);
    if (it != m_devices.end()) {
        it->second.status1 = data1;
        it->second.status2 = data2;
    }
}

std::optional<OutstationSimulator::Device> OutstationSimulator::device(uint8_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(address);
    if (it == m_devices.end())
        return std::nullopt;
    return it->second;
}

void OutstationSimulator::setTurnaroundMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_turnaroundMs = ms;
}

void OutstationSimulator::queueShaping(const Shaping &shaping, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < count; ++i)
        m_shapings.push_back(shaping);
}

std::optional<OutstationSimulator::Reply> OutstationSimulator::answer(const Bytes &request)
{
    std::optional<Reply> result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Every request is recorded before any check, so received() also shows malformed,
        // broadcast and unanswered frames.
        m_received.push_back({request, Clock::now()});
        // Example: request 01 22 00 00 23 passes, since 01^22^00^00 = 23.
        if (request.size() == 5 && request[0] != broadcastAddress &&
            checkByte(request[0], request[1], request[2], request[3]) == request[4]) {
            auto it = m_devices.find(request[0]);
            if (it != m_devices.end()) {
                std::optional<Bytes> bytes = replyBytes(it->second, request);
                // replyBytes() runs before the silent test, so a silent device still collects
                // multi-message data. A shaping is taken only when a reply would go out, so silent
                // devices and unknown codes leave the queue untouched.
                if (bytes && !it->second.silent) {
                    Shaping shaping;
                    if (!m_shapings.empty()) {
                        shaping = m_shapings.front();
                        m_shapings.pop_front();
                    }
                    // Dropped replies count too.
                    ++m_answered;
                    Reply reply;
                    if (!shaping.drop) {
                        reply.bytes = *bytes;
                        if (shaping.corruptCheck)
                            reply.bytes[4] ^= 0x5A;
                        // A length of -1 or one past the reply's size leaves it whole; 0 empties
                        // it.
                        if (shaping.length >= 0 &&
                            static_cast<std::size_t>(shaping.length) < reply.bytes.size())
                            reply.bytes.resize(static_cast<std::size_t>(shaping.length));
                    }
                    // Example: turnaround 7 ms plus a shaping delay of 20 ms gives 27 ms.
                    reply.delayMs = m_turnaroundMs + shaping.delayMs;
                    reply.gapsUs = shaping.gapsUs;
                    reply.unsolicitedFirst = shaping.unsolicitedFirst;
                    reply.unsolicitedDelayMs = m_turnaroundMs;
                    // A dropped reply with no unsolicited frames yields nothing to send, though it
                    // was still counted.
                    if (!reply.bytes.empty() || !reply.unsolicitedFirst.empty())
                        result = reply;
                }
            }
        }
    }
    // Notified after the lock is released so woken waiters do not block on it at once.
    m_changed.notify_all();
    return result;
}

std::optional<OutstationSimulator::Bytes> OutstationSimulator::replyBytes(Device &device,
                                                                          const Bytes &request)
{
    // answer() has already ensured the request is five bytes long.
    const uint8_t address = request[0];
    const uint8_t data1 = request[2];
    const uint8_t data2 = request[3];
    const auto complemented = [&] {
        // The acknowledgement carries both data bytes complemented, e.g. data 12 34 is
        // acknowledged with ED CB.
        return frame(address, codeAcknowledgement, static_cast<uint8_t>(~data1),
                     static_cast<uint8_t>(~data2));
    };
    switch (request[1]) {
    case codeSet:
    case codeTest:
        return complemented();
    case codeStatusRequest:
        return frame(address, codeStatusReply, device.status1, device.status2);
    case codeRequestTestResult:
        return frame(address, codeTestResult, device.testResult1, device.testResult2);
    case codeMultiMessageIncomplete:
        // Each incomplete frame appends its two data bytes to the address's buffer.
        m_multiMessage[address].push_back(data1);
        m_multiMessage[address].push_back(data2);
        return complemented();
    case codeMultiMessageComplete:
        // Data 0 0 is the restart frame: the device drops what it has collected.
        if (data1 != 0 || data2 != 0)
            m_completed[address].push_back(m_multiMessage[address]);
        m_multiMessage[address].clear();
        return complemented();
    case codeDeviceModificationRequest:
        // The reply carries the device's configured stores type and software modification.
        return frame(address, codeDeviceModificationReply, device.storesType, device.softwareModification);
    default:
        // Other control codes get no reply and consume no shaping.
        return std::nullopt;
    }
}

std::vector<OutstationSimulator::Frame> OutstationSimulator::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::size_t OutstationSimulator::receivedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

std::size_t OutstationSimulator::countReceived(uint8_t address, uint8_t control) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    // Frames shorter than two bytes are never counted.
    for (const Frame &f : m_received)
        n += f.bytes.size() >= 2 && f.bytes[0] == address && f.bytes[1] == control;
    return n;
}

void OutstationSimulator::clearReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

bool OutstationSimulator::waitForReceived(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // False when fewer than n frames arrived within the timeout.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= n; });
}

std::size_t OutstationSimulator::repliesAnswered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answered;
}

OutstationSimulator::Bytes OutstationSimulator::multiMessageData(uint8_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_multiMessage.find(address);
    // Returns a copy; an address never heard from gives an empty buffer.
    return it == m_multiMessage.end() ? Bytes{} : it->second;
}

std::vector<OutstationSimulator::Bytes> OutstationSimulator::completedMultiMessages(uint8_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_completed.find(address);
    return it == m_completed.end() ? std::vector<Bytes>{} : it->second;
}
