#pragma once
#include "support/Patience.h"
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The roadside devices that the integration tests talk to. This part is the devices themselves:
// which addresses answer, with what, and how a reply is to be spoiled. The faces that carry the
// frames ask it for each request they receive and send what it returns, shaped as the test asked:
// SerialOutstation over a pty with answer() in the five-byte serial form; a face for another link
// (IP, SDLC) adds its own answer operation for its message form over the same devices, shaping
// queue and record of received frames.
//
// Thread-safe: the test configures it while a face's thread answers.
class OutstationSimulator {
public:
    using Bytes = std::vector<uint8_t>;
    using Clock = std::chrono::steady_clock;

    enum class DeviceKind { emi, ems, vms };

    struct Device {
        uint8_t address = 1;
        DeviceKind kind = DeviceKind::emi;
        // Data of the Status Reply (0x23) and of the Test Result (0x26).
        uint8_t status1 = 0x00;
        uint8_t status2 = 0x00;
        uint8_t testResult1 = 0x00;
        uint8_t testResult2 = 0x00;
        // Device Modification Reply (0x31).
        uint8_t storesType = 0x01;
        uint8_t softwareModification = 0x02;
        // A silent device hears but never answers.
        bool silent = false;
    };

    // How one reply is spoiled. The default sends it whole, at once, after the turnaround delay.
    struct Shaping {
        int delayMs = 0;           // added to the turnaround delay
        bool drop = false;         // not sent at all
        bool corruptCheck = false; // wrong check byte
        int length = -1;           // send only this many bytes (a short frame); -1 all
        // Gap before byte i+1, in microseconds (missing entries: no gap).
        std::vector<int> gapsUs;
        // Frames the device sends of its own accord as soon as it has heard the request, ahead of
        // the (delayed) reply.
        std::vector<Bytes> unsolicitedFirst;
    };

    // A reply ready to go out: its bytes and how they are to be written, and what goes first.
    struct Reply {
        Bytes bytes; // empty when the reply itself is dropped
        int delayMs = 0;
        std::vector<int> gapsUs;
        std::vector<Bytes> unsolicitedFirst;
        // The unsolicited frames also wait out the turnaround: a device never answers while the
        // master is still purging the echo of what it sent.
        int unsolicitedDelayMs = 0;
    };

    struct Frame {
        Bytes bytes;
        Clock::time_point at;
    };

    static uint8_t checkByte(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return a ^ b ^ c ^ d; }
    static Bytes frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
    {
        return {address, control, data1, data2, checkByte(address, control, data1, data2)};
    }

    void addDevice(const Device &device);
    void removeDevice(uint8_t address);
    void setSilent(uint8_t address, bool silent);
    void setStatus(uint8_t address, uint8_t data1, uint8_t data2);
    // A copy of the device at the address, if there is one.
    std::optional<Device> device(uint8_t address) const;
    // Delay every reply by this much (a device's turnaround); 7 ms unless set, as a device on the
    // line keeps it. Much less would race the tester's purge of its own echo after each write.
    void setTurnaroundMs(int ms);

    // Shapes the next replies, one entry per reply, in order.
    void queueShaping(const Shaping &shaping, int count = 1);

    // A request received by a face: recorded, and answered when a device at its address would
    // (nothing when there is nothing at all to send).
    std::optional<Reply> answer(const Bytes &request);

    // Every frame the faces received, oldest first.
    std::vector<Frame> received() const;
    std::size_t receivedCount() const;
    // Frames received with this address and control code.
    std::size_t countReceived(uint8_t address, uint8_t control) const;
    void clearReceived();
    // Waits (real time, bounded) until at least n frames have been received.
    bool waitForReceived(std::size_t n, int timeoutMs = patientWaitMs) const;
    // Number of replies that went out (or were dropped) since the start.
    std::size_t repliesAnswered() const;

    // The multi-message data a device has collected since its last restart, and the messages it
    // completed with a Multi-Message (Complete).
    Bytes multiMessageData(uint8_t address) const;
    std::vector<Bytes> completedMultiMessages(uint8_t address) const;

private:
    std::optional<Bytes> replyBytes(Device &device, const Bytes &request);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<uint8_t, Device> m_devices;
    std::map<uint8_t, Bytes> m_multiMessage;
    std::map<uint8_t, std::vector<Bytes>> m_completed;
    std::deque<Shaping> m_shapings;
    std::vector<Frame> m_received;
    std::size_t m_answered = 0;
    int m_turnaroundMs = 7;
};
