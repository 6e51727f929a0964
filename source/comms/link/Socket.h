#pragma once
#include <cstddef>
#include <cstdint>

// Process-wide socket start-up and clean-up. Nothing to start on POSIX; start-up ignores SIGPIPE so
// that a peer that goes away while we write ends a send with an error, not the program.
int socketStartup(uint16_t version);
int socketCleanup();
// The calling thread's last socket error (errno).
int socketLastError();
// a<<24 | b<<16 | c<<8 | d: addresses travel in host order, first octet most significant.
uint32_t makeIpAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

// A thin owner of one IPv4 socket. No operation throws or waits longer than its own bound: every
// result is a plain value and the caller decides what a failure means.
class Socket {
public:
    static constexpr int kindTcp = 1;
    static constexpr int kindUdp = 2;
    static constexpr int invalidHandle = -1;

    // How a non-blocking connect that was begun stands.
    enum class ConnectProgress { connected, inProgress, failed };

    Socket() = default;
    // Opens a socket of the kind (1 TCP, anything else UDP) bound to any local address.
    explicit Socket(int kind);
    virtual ~Socket();
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // 0 when made and bound, -1 otherwise; a socket still held is closed first.
    int open(int kind);
    // -1 when no socket is open; otherwise the close result.
    int close();
    bool isOpen() const { return m_handle != invalidHandle; }
    int getHandle() const { return m_handle; }

    // Connects and waits at most timeoutMs for the connection: 0 connected, -1 failed or timed out.
    int connect(uint32_t address, uint16_t port, uint32_t timeoutMs);
    // Begins a connect on the socket, which is made non-blocking; a pending connect is finished by
    // waiting for the socket to become writable and asking finishConnect.
    ConnectProgress beginConnect(uint32_t address, uint16_t port);
    // After the socket became writable (or reported an error): whether the connect succeeded.
    bool finishConnect();

    // One send call, without SIGPIPE: the bytes the call took, 0 when none or on failure.
    int send(const uint8_t *bytes, int count);
    // Sends every byte, waiting for room at most timeoutMs in all (and also for wakeFd to become
    // readable, when it is not -1, which ends the wait as a failure). True when all were sent.
    bool sendAll(const uint8_t *bytes, int count, uint32_t timeoutMs, int wakeFd = -1);
    // One receive call: the bytes received, 0 when none were waiting, the peer closed, or it failed.
    int receive(uint8_t *buffer, int capacity);
    // True when the call succeeded and took exactly count bytes.
    bool sendTo(const uint8_t *bytes, int count, uint32_t address, uint16_t port);
    bool setNonBlocking(bool on);
    // Data waiting, or the peer closed or reset the connection; never waits.
    bool isReadable();
    bool setMulticastMembership(uint32_t group, bool join);
    // Multicast sends that stay on this machine's segment and are looped back to local listeners.
    bool setMulticastLocal();

private:
    int m_handle = invalidHandle;
};
