#pragma once
#include "platform/SerialLine.h"
#include "support/Patience.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A serial device of the test's making, below SerialPort: the test puts in bytes with the line
// errors a pty cannot produce (break, framing, parity), and sees what was written and how the
// modem lines moved. A responder may answer each write like a device with no turnaround would:
// the answer is there the moment the frame has left (drain), behind the frame's own echo when the
// line echoes.
class FakeSerialLine : public platform::SerialLine {
public:
    struct Incoming {
        uint8_t byte;
        uint32_t errors;
    };
    struct LineChange {
        bool rts;
        bool raised;
        std::chrono::steady_clock::time_point at;
    };
    using Responder = std::function<std::vector<Incoming>(const std::vector<uint8_t> &written)>;

    bool open(const std::string &path) override;
    int getOpenError() const override;
    void close() override;
    bool isOpen() const override;
    bool configure(const platform::SerialLineSettings &settings) override;
    platform::LineRead readByte(uint8_t &byte, uint32_t &errors) override;
    bool waitReadable(uint32_t timeoutUs) override;
    void interrupt() override;
    int write(const uint8_t *bytes, int count, uint32_t timeoutMs) override;
    bool drain(uint32_t timeoutMs) override;
    void purge(bool receive, bool transmit) override;
    bool setDtr(bool raised) override;
    bool setRts(bool raised) override;
    bool hasAutomaticRts() const override { return false; }

    // Test side.
    // While not openable, an open fails with the error given (an errno value).
    void setOpenable(bool openable, int error = ENOENT);
    void setResponder(Responder responder);
    // A two-wire line: every frame written comes back to the reader.
    void setEchoes(bool echoes);
    // Called (on the reader's thread) as each wait for a byte begins.
    void setWaitObserver(std::function<void()> observer);
    // Called (on the writer's thread) as each write begins, before the frame is taken.
    void setWriteObserver(std::function<void()> observer);
    // A wait lasts until interrupt() or a byte, however long it was asked to be: an idle wait as
    // long as any, which only a wake ends.
    void holdWaits(bool hold);
    // How many waits have begun so far; and a wait until one begun after that many is under way,
    // with no wake pending for it.
    std::size_t waitsBegun() const;
    bool waitForWaitAfter(std::size_t begun, int timeoutMs = patientWaitMs) const;
    void push(const std::vector<Incoming> &bytes);
    void pushFrame(const std::vector<uint8_t> &bytes, uint32_t errorsOnByte = 0, int errorIndex = -1);
    // The device goes: reads report it lost until it is opened again.
    void vanish();
    std::vector<std::vector<uint8_t>> writes() const;
    // When each frame was taken.
    std::vector<std::chrono::steady_clock::time_point> writeTimes() const;
    bool waitForWrites(std::size_t n, int timeoutMs = patientWaitMs) const;
    std::vector<LineChange> lineChanges() const;
    platform::SerialLineSettings settings() const;
    std::string openedPath() const;
    int openCount() const;
    // Every open asked for, whether it succeeded or not.
    int openAttempts() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Incoming> m_input;
    // The echo and the responder's answer of the last write, delivered when it has left (drain).
    std::vector<Incoming> m_pendingAnswer;
    std::vector<std::vector<uint8_t>> m_writes;
    std::vector<std::chrono::steady_clock::time_point> m_writeTimes;
    std::function<void()> m_writeObserver;
    std::vector<LineChange> m_lineChanges;
    platform::SerialLineSettings m_settings;
    Responder m_responder;
    std::function<void()> m_waitObserver;
    std::string m_path;
    bool m_open = false;
    bool m_echoes = false;
    bool m_openable = true;
    int m_openFailure = ENOENT;
    int m_openError = 0;
    bool m_vanished = false;
    bool m_interrupted = false;
    bool m_holdWaits = false;
    std::size_t m_waitsBegun = 0;
    int m_waiting = 0;
    int m_openCount = 0;
    int m_openAttempts = 0;
};
