#include "comms/link/Socket.h"

#include "platform/PollFor.h"

#include <cerrno>
#include <csignal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

sockaddr_in socketAddress(uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    return to;
}

// Waits for the events on fd; false on time-out, error or when wakeFd became readable first. A
// signal handled on this thread meanwhile is none of these: the wait goes on.
bool waitFor(int fd, short events, std::chrono::milliseconds timeout, int wakeFd)
{
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    const int count = platform::pollFor(fds, wakeFd < 0 ? 1 : 2, timeout);
    if (count <= 0)
        return false;
    return fds[0].revents != 0 && (wakeFd < 0 || fds[1].revents == 0);
}

} // namespace

int socketStartup(uint16_t)
{
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

int socketCleanup()
{
    return 0;
}

int socketLastError()
{
    return errno;
}

uint32_t makeIpAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
           d;
}

Socket::Socket(int kind)
{
    open(kind);
}

Socket::~Socket()
{
    close();
}

int Socket::open(int kind)
{
    close();
    m_handle = ::socket(AF_INET, (kind == kindTcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (m_handle < 0) {
        m_handle = invalidHandle;
        return -1;
    }
    const sockaddr_in any = socketAddress(INADDR_ANY, 0);
    return ::bind(m_handle, reinterpret_cast<const sockaddr *>(&any), sizeof any) == 0 ? 0 : -1;
}

int Socket::close()
{
    if (!isOpen())
        return -1;
    const int result = ::close(m_handle);
    // A close that fails still gives the descriptor back on Linux: never close it twice.
    m_handle = invalidHandle;
    return result;
}

Socket::ConnectProgress Socket::beginConnect(uint32_t address, uint16_t port)
{
    if (!isOpen() || !setNonBlocking(true))
        return ConnectProgress::failed;
    const sockaddr_in to = socketAddress(address, port);
    if (::connect(m_handle, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        return ConnectProgress::connected;
    return errno == EINPROGRESS || errno == EINTR ? ConnectProgress::inProgress : ConnectProgress::failed;
}

bool Socket::finishConnect()
{
    if (!isOpen())
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    if (error != 0) {
        errno = error;
        return false;
    }
    // Writable without an error can still mean not connected (a peer that reset at once).
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    return ::getpeername(m_handle, reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0;
}

int Socket::connect(uint32_t address, uint16_t port, uint32_t timeoutMs)
{
    switch (beginConnect(address, port)) {
    case ConnectProgress::connected:
        return 0;
    case ConnectProgress::failed:
        return -1;
    case ConnectProgress::inProgress:
        break;
    }
    if (!waitFor(m_handle, POLLOUT, std::chrono::milliseconds(timeoutMs), -1))
        return -1;
    return finishConnect() ? 0 : -1;
}

int Socket::send(const uint8_t *bytes, int count)
{
    if (!isOpen() || count <= 0)
        return 0;
    const ssize_t sent = ::send(m_handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
    return sent > 0 ? static_cast<int>(sent) : 0;
}

bool Socket::sendAll(const uint8_t *bytes, int count, uint32_t timeoutMs, int wakeFd)
{
    if (!isOpen())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int done = 0;
    while (done < count) {
        const ssize_t sent =
            ::send(m_handle, bytes + done, static_cast<size_t>(count - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<int>(sent);
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitFor(m_handle, POLLOUT, left, wakeFd))
            return false;
    }
    return true;
}

int Socket::receive(uint8_t *buffer, int capacity)
{
    if (!isOpen() || capacity <= 0)
        return 0;
    const ssize_t received = ::recv(m_handle, buffer, static_cast<size_t>(capacity), MSG_DONTWAIT);
    return received > 0 ? static_cast<int>(received) : 0;
}

bool Socket::sendTo(const uint8_t *bytes, int count, uint32_t address, uint16_t port)
{
    if (!isOpen())
        return false;
    const sockaddr_in to = socketAddress(address, port);
    const ssize_t sent = ::sendto(m_handle, bytes, static_cast<size_t>(count), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return sent == count;
}

bool Socket::setNonBlocking(bool on)
{
    if (!isOpen())
        return false;
    const int flags = ::fcntl(m_handle, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(m_handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0;
}

bool Socket::isReadable()
{
    if (!isOpen())
        return false;
    pollfd fd{m_handle, POLLIN, 0};
    return platform::pollFor(&fd, 1, std::chrono::milliseconds(0)) > 0 && fd.revents != 0;
}

bool Socket::setMulticastMembership(uint32_t group, bool join)
{
    if (!isOpen())
        return false;
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    return ::setsockopt(m_handle, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request,
                        sizeof request) == 0;
}

bool Socket::setMulticastLocal()
{
    if (!isOpen())
        return false;
    const unsigned char loop = 1;
    const unsigned char ttl = 1;
    return ::setsockopt(m_handle, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) == 0 &&
           ::setsockopt(m_handle, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0;
}
