#pragma once
#include "support/HalvernFrames.h"
#include "support/OutstationSimulator.h"
#include "support/Patience.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The IP face of the outstation simulator: one device of the shared devices behind a TCP listener
// on 127.0.0.1, as a real IP sign stands behind its own address. It cuts the Halvern frames the
// tester sends, asks the devices for the answer (in the five-byte form, turned back into the IP
// form) and writes it back, delayed or dropped as the devices' shaping says. On request it also
// sends a Status Reply of its own accord after a Set, a multi-message or a face command (as real IP
// signs do), splits what it writes into pieces with gaps, sends raw bytes or floods of frames,
// closes the connection, refuses connections (and takes them again on the same port), or listens
// without ever accepting.
class IpOutstation {
public:
    using Bytes = OutstationSimulator::Bytes;

    // port 0: one the system chooses.
    IpOutstation(OutstationSimulator &devices, uint8_t deviceAddress, const std::string &halvernPath,
                 uint16_t port = 0);
    ~IpOutstation();
    IpOutstation(const IpOutstation &) = delete;
    IpOutstation &operator=(const IpOutstation &) = delete;

    uint16_t port() const { return m_port; }
    // "127.0.0.1:port": the device's name in the tester's configuration.
    std::string addressText() const;

    void setStatusAfterCommand(bool on);
    // Every write is cut into this many pieces with the gap between them.
    void setSplitWrites(int pieces, int gapMs);
    // Connections are accepted (the default) or left waiting in the backlog.
    void setAccepting(bool accepting);
    // Closes the listener: new connections are refused until listen() opens it again. The face's
    // thread closes it, so that no wait of the thread still holds the port when this returns.
    void refuse();
    bool listen();
    // Closes the current connection, as a device that goes away.
    void closeConnection();

    // Writes on the current connection (split as set).
    void sendPlain(const Bytes &plain);
    void sendRaw(const Bytes &bytes);
    // count frames of the plain message back to back, as fast as the tester takes them.
    void flood(const Bytes &plain, int count);

    std::size_t connectionsAccepted() const;
    bool isConnected() const;
    bool waitForConnections(std::size_t n, int timeoutMs = patientWaitMs) const;
    // Plain messages received, oldest first.
    std::vector<Bytes> received() const;
    bool waitForReceived(std::size_t n, int timeoutMs = patientWaitMs) const;
    bool waitIdle(int timeoutMs = patientWaitMs) const;

private:
    struct Output {
        Bytes bytes;
        std::chrono::steady_clock::time_point due;
    };

    bool openListener();
    void run();
    void accept();
    // Takes in what waits on the connection; false when nothing did (or it closed). Not answering,
    // the requests are only recorded.
    bool readInput(bool answering = true);
    void handleRequest(const Bytes &plain, bool answering);
    void queueOutput(const Bytes &bytes, int delayMs);
    void writeDue();
    void closeClient();
    void wake();

    OutstationSimulator &m_devices;
    const uint8_t m_deviceAddress;
    HalvernFrames m_halvern;
    uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Output> m_outputs;
    std::vector<Bytes> m_received;
    Bytes m_floodFrame;
    int m_floodRemaining = 0;
    bool m_statusAfterCommand = false;
    int m_pieces = 1;
    int m_gapMs = 0;
    bool m_accepting = true;
    bool m_closeRequested = false;
    bool m_refuseRequested = false;
    std::size_t m_accepted = 0;
    bool m_connected = false;
    bool m_stop = false;

    // Opened by the constructor before the thread starts, then read and changed only under the
    // mutex (listen, and the thread's close on refuse, its poll and accept).
    int m_listener = -1;
    // Face thread.
    int m_client = -1;
    Bytes m_input;
    int m_wakeFd = -1;
    std::thread m_thread;
};

// Records every datagram sent to a multicast group on this machine.
class MulticastListener {
public:
    using Bytes = std::vector<uint8_t>;
    struct Datagram {
        Bytes bytes;
        std::chrono::steady_clock::time_point at;
    };

    MulticastListener(const std::string &group = "224.0.0.12", uint16_t port = 10002);
    ~MulticastListener();
    MulticastListener(const MulticastListener &) = delete;
    MulticastListener &operator=(const MulticastListener &) = delete;

    bool isOpen() const { return m_socket >= 0; }
    std::vector<Datagram> datagrams() const;
    bool waitFor(std::size_t n, int timeoutMs = patientWaitMs) const;

private:
    void run();

    int m_socket = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Datagram> m_datagrams;
    bool m_stop = false;
    std::thread m_thread;
};
