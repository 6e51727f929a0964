#include "support/IpOutstation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t codeSet = 0x20;
constexpr uint8_t codeAcknowledgement = 0x21;
constexpr uint8_t codeStatusReply = 0x23;
constexpr uint8_t codeMultiMessageComplete = 0x2C;
constexpr std::size_t lengthField = 4;
constexpr uint32_t longestFrame = 4096;
constexpr int pollCapMs = 50;
constexpr int floodSliceFrames = 256;

void writeAll(int fd, const uint8_t *bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = ::send(fd, bytes, count, MSG_NOSIGNAL);
        if (written <= 0) {
            pollfd out{fd, POLLOUT, 0};
            if (written < 0 && (errno == EAGAIN || errno == EINTR) && ::poll(&out, 1, 200) > 0)
                continue;
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void signalFd(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

} // namespace

IpOutstation::IpOutstation(OutstationSimulator &devices, uint8_t deviceAddress,
                           const std::string &halvernPath, uint16_t port)
    : m_devices(devices), m_deviceAddress(deviceAddress), m_halvern(halvernPath), m_port(port)
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    openListener();
    m_thread = std::thread(&IpOutstation::run, this);
}

IpOutstation::~IpOutstation()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    wake();
    m_thread.join();
    closeClient();
    if (m_listener >= 0)
        ::close(m_listener);
    ::close(m_wakeFd);
}

std::string IpOutstation::addressText() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

bool IpOutstation::openListener()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_listener = fd;
    return true;
}

void IpOutstation::wake()
{
    signalFd(m_wakeFd);
}

void IpOutstation::setStatusAfterCommand(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusAfterCommand = on;
}

void IpOutstation::setSplitWrites(int pieces, int gapMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pieces = std::max(pieces, 1);
    m_gapMs = std::max(gapMs, 0);
}

void IpOutstation::setAccepting(bool accepting)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accepting = accepting;
    }
    wake();
}

void IpOutstation::refuse()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_refuseRequested = true;
    wake();
    m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [&] { return !m_refuseRequested; });
}

bool IpOutstation::listen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool opened = m_listener >= 0 || openListener();
    wake();
    return opened;
}

void IpOutstation::closeConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closeRequested = true;
    }
    wake();
    waitIdle();
}

void IpOutstation::sendPlain(const Bytes &plain)
{
    queueOutput(m_halvern.wrap(plain), 0);
}

void IpOutstation::sendRaw(const Bytes &bytes)
{
    queueOutput(bytes, 0);
}

void IpOutstation::flood(const Bytes &plain, int count)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_floodFrame = m_halvern.wrap(plain);
        m_floodRemaining = m_floodFrame.empty() ? 0 : std::max(count, 0);
    }
    wake();
}

void IpOutstation::queueOutput(const Bytes &bytes, int delayMs)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int pieces =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(m_pieces), bytes.size()));
        const std::size_t size =
            (bytes.size() + static_cast<std::size_t>(pieces) - 1) / static_cast<std::size_t>(pieces);
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        for (std::size_t at = 0; at < bytes.size(); at += size) {
            m_outputs.push_back(
                {Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, bytes.size()))),
                 due});
            due += std::chrono::milliseconds(m_gapMs);
        }
    }
    wake();
}

std::size_t IpOutstation::connectionsAccepted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

bool IpOutstation::isConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

bool IpOutstation::waitForConnections(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_accepted >= n; });
}

std::vector<IpOutstation::Bytes> IpOutstation::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool IpOutstation::waitForReceived(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= n; });
}

bool IpOutstation::waitIdle(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return m_outputs.empty() && m_floodRemaining == 0 && !m_closeRequested;
    });
}

void IpOutstation::closeClient()
{
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    m_input.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = false;
}

void IpOutstation::run()
{
    for (;;) {
        int listener = -1;
        bool accepting = false;
        // Idle, it waits for the tester or a command alone, so that many idle faces cost nothing.
        int waitMs = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (m_refuseRequested) {
                // Closed here, between waits: a listener that a wait of this thread still held
                // would keep the port from listen().
                if (m_listener >= 0)
                    ::close(m_listener);
                m_listener = -1;
                m_refuseRequested = false;
                m_changed.notify_all();
            }
            if (m_closeRequested) {
                m_closeRequested = false;
                m_outputs.clear();
                if (m_client >= 0)
                    ::close(m_client);
                m_client = -1;
                m_input.clear();
                m_connected = false;
                m_changed.notify_all();
            }
            listener = m_listener;
            accepting = m_accepting;
            if (m_floodRemaining > 0 && m_client >= 0)
                waitMs = 0;
            if (!m_outputs.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    m_outputs.front().due - Clock::now());
                waitMs = static_cast<int>(std::clamp<long long>(left.count(), 0, pollCapMs));
            }
        }
        pollfd fds[3] = {{m_wakeFd, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        if (listener >= 0 && accepting)
            fds[1].fd = listener;
        fds[2].fd = m_client;
        ::poll(fds, 3, waitMs);
        if (fds[0].revents) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t drained = ::read(m_wakeFd, &value, sizeof value);
        }
        if (fds[1].fd >= 0 && fds[1].revents)
            accept();
        if (m_client >= 0 && fds[2].revents)
            readInput();
        writeDue();
    }
}

void IpOutstation::accept()
{
    int client = -1;
    {
        // refuse() may have closed the listener since the poll (and listen() opened another): only
        // the one open now is asked, under the mutex that both hold. It does not block.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_listener >= 0)
            client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0)
        return;
    // A reconnect replaces the old connection, as a device serves one master. What the tester sent
    // on the old one before it left still reached the device, however late this thread reads it;
    // the answers it would have had go nowhere.
    while (m_client >= 0 && readInput(false)) {
    }
    closeClient();
    m_client = client;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = true;
    ++m_accepted;
    m_changed.notify_all();
}

bool IpOutstation::readInput(bool answering)
{
    uint8_t chunk[4096];
    const ssize_t count = ::recv(m_client, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count <= 0) {
        if (count == 0 || (errno != EAGAIN && errno != EINTR))
            closeClient();
        return false;
    }
    m_input.insert(m_input.end(), chunk, chunk + count);
    while (m_input.size() >= lengthField) {
        const uint32_t declared = static_cast<uint32_t>(m_input[0]) << 24 |
                                  static_cast<uint32_t>(m_input[1]) << 16 |
                                  static_cast<uint32_t>(m_input[2]) << 8 | m_input[3];
        if (declared > longestFrame) {
            m_input.clear();
            return true;
        }
        if (m_input.size() < declared + lengthField)
            return true;
        const Bytes frame(m_input.begin(), m_input.begin() + declared + lengthField);
        m_input.erase(m_input.begin(), m_input.begin() + declared + lengthField);
        Bytes plain;
        if (m_halvern.unwrap(frame, plain) && !plain.empty())
            handleRequest(plain, answering);
    }
    return true;
}

void IpOutstation::handleRequest(const Bytes &plain, bool answering)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(plain);
    }
    m_changed.notify_all();
    if (!answering)
        return;
    // The devices answer the five-byte form; the IP form is the control code and data bytes.
    const uint8_t data1 = plain.size() > 1 ? plain[1] : 0;
    const uint8_t data2 = plain.size() > 2 ? plain[2] : 0;
    const std::optional<OutstationSimulator::Reply> reply =
        m_devices.answer(OutstationSimulator::frame(m_deviceAddress, plain[0], data1, data2));
    if (!reply || reply->bytes.empty())
        return;
    Bytes answer(reply->bytes.begin() + 1, reply->bytes.end() - 1);
    if (plain[0] == codeMultiMessageComplete) {
        // A multi-message travels whole over IP; its acknowledgement complements every byte.
        answer.assign(1, codeAcknowledgement);
        for (std::size_t i = 1; i < plain.size(); ++i)
            answer.push_back(static_cast<uint8_t>(~plain[i]));
    }
    queueOutput(m_halvern.wrap(answer), reply->delayMs);
    bool statusAfter = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        statusAfter = m_statusAfterCommand;
    }
    if (statusAfter && (plain[0] == codeSet || plain[0] == codeMultiMessageComplete)) {
        if (const std::optional<OutstationSimulator::Device> device = m_devices.device(m_deviceAddress))
            queueOutput(m_halvern.wrap({codeStatusReply, device->status1, device->status2}),
                        reply->delayMs + 1);
    }
}

void IpOutstation::writeDue()
{
    for (;;) {
        Bytes bytes;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_outputs.empty() || m_outputs.front().due > Clock::now())
                break;
            bytes = std::move(m_outputs.front().bytes);
            m_outputs.pop_front();
        }
        if (m_client >= 0)
            writeAll(m_client, bytes.data(), bytes.size());
    }
    // A flood goes out a slice at a time, so that the simulator never holds all of it.
    Bytes slice;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int frames = m_client >= 0 ? std::min(m_floodRemaining, floodSliceFrames) : 0;
        for (int i = 0; i < frames; ++i)
            slice.insert(slice.end(), m_floodFrame.begin(), m_floodFrame.end());
        m_floodRemaining -= frames;
        m_changed.notify_all();
    }
    if (!slice.empty())
        writeAll(m_client, slice.data(), slice.size());
}

// ---------------------------------------------------------------------------------------------

MulticastListener::MulticastListener(const std::string &group, uint16_t port)
{
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    ip_mreq membership{};
    ::inet_pton(AF_INET, group.c_str(), &membership.imr_multiaddr);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0) {
        m_socket = fd;
        m_thread = std::thread(&MulticastListener::run, this);
    } else if (fd >= 0) {
        ::close(fd);
    }
}

MulticastListener::~MulticastListener()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    signalFd(m_wakeFd);
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    ::close(m_wakeFd);
}

std::vector<MulticastListener::Datagram> MulticastListener::datagrams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_datagrams;
}

bool MulticastListener::waitFor(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_datagrams.size() >= n; });
}

void MulticastListener::run()
{
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_socket, POLLIN, 0}};
        ::poll(fds, 2, -1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        if (!fds[1].revents)
            continue;
        uint8_t buffer[2048];
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count <= 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_datagrams.push_back({Bytes(buffer, buffer + count), Clock::now()});
        }
        m_changed.notify_all();
    }
}
