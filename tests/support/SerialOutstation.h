#pragma once
#include "support/OutstationSimulator.h"
#include "support/Patience.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

// The serial face of the outstation simulator: the far end of a pty pair. It cuts what the tester
// writes into five-byte frames, asks the devices for the answer and writes it back, delayed,
// spoiled or spread out as the devices' shaping says. The tester opens linkPath(), a symbolic link
// to the pty that stays the same when the port is closed and opened again (as a by-id path does
// for a USB adapter); point a port number at it through the settings' [Ports] section.
class SerialOutstation {
public:
    using Bytes = OutstationSimulator::Bytes;
    using Clock = OutstationSimulator::Clock;

    // The link is made in `folder` (a test's temporary folder).
    SerialOutstation(OutstationSimulator &devices, const std::filesystem::path &folder,
                     const std::string &linkName = "outstation-tty");
    ~SerialOutstation();
    SerialOutstation(const SerialOutstation &) = delete;
    SerialOutstation &operator=(const SerialOutstation &) = delete;

    bool isOpen() const;
    std::string linkPath() const { return m_linkPath.string(); }
    std::string slavePath() const;
    // The line speed the tester's side has set, read through the simulator's own descriptor of
    // the pty (a port held exclusively cannot be opened again by an ordinary user).
    speed_t lineSpeed() const;

    // Bytes written by the devices without being asked; gapsUs as in Shaping.
    void sendUnsolicited(const Bytes &bytes, const std::vector<int> &gapsUs = {});
    // The port vanishes: both ends of the pty close and the link goes.
    void closePort();
    // A new pty behind the same link path.
    bool reopen();

    // Bytes from the tester further apart than this begin a new frame.
    void setFrameGapMs(int ms);
    // Waits until nothing is waiting to be written.
    bool waitIdle(int timeoutMs = patientWaitMs);
    // When the last byte of the last output was handed to the pty.
    Clock::time_point lastOutputAt() const;

private:
    struct Output {
        Bytes bytes;
        std::vector<int> gapsUs;
        Clock::time_point due;
    };
    enum class Command { none, close, reopen };

    bool openPty();
    void closePty();
    void run();
    void handleInput();
    void writeOutput(const Output &output);
    void wake();

    OutstationSimulator &m_devices;
    std::filesystem::path m_linkPath;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Output> m_outputs;
    Command m_command = Command::none;
    bool m_commandResult = false;
    bool m_stop = false;
    int m_frameGapMs = 20;
    Clock::time_point m_lastOutputAt{};
    std::string m_slavePath;
    bool m_busy = false;

    // Set by the face thread under the mutex (lineSpeed reads the slave's under it too); the face
    // thread reads them without it.
    int m_master = -1;
    int m_slave = -1;
    // Face thread only (and the constructor before it starts).
    Bytes m_partial;
    Clock::time_point m_lastInputAt{};

    int m_wakeFd = -1;
    std::thread m_thread;
};
