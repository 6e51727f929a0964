#include "comms/hdlc/EmulatedSyncAdapter.h"

#include "core/base/Crc.h"
#include "platform/ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr std::size_t lineModeOffset = 4;
constexpr uint8_t echoLineMode = 7;
constexpr std::size_t fcsBytes = 2;

} // namespace

EmulatedSyncAdapter::EmulatedSyncAdapter() = default;

EmulatedSyncAdapter::~EmulatedSyncAdapter()
{
    close();
}

std::string EmulatedSyncAdapter::socketPath(const std::string &deviceName)
{
    return platform::programPath(std::string(socketFolder) + "/" + deviceName);
}

bool EmulatedSyncAdapter::open(const std::string &deviceName)
{
    close();
    // The name is a single path component: nothing outside the run folder is reached.
    if (deviceName.empty() || deviceName.find('/') != std::string::npos || deviceName == "." ||
        deviceName == "..")
        return false;
    const std::string path = socketPath(deviceName);
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    m_echoes.clear();
    return true;
}

void EmulatedSyncAdapter::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

bool EmulatedSyncAdapter::echoes() const
{
    return configBlock()[lineModeOffset] == echoLineMode;
}

void EmulatedSyncAdapter::spoilNextEcho(int cut, int flip)
{
    m_echoCut = cut;
    m_echoFlip = flip;
}

bool EmulatedSyncAdapter::read(uint8_t *buffer, std::size_t capacity, std::size_t &count, int &error)
{
    count = 0;
    if (!isOpen()) {
        error = notOpen;
        return false;
    }
    if (!m_echoes.empty()) {
        std::vector<uint8_t> echo = std::move(m_echoes.front());
        m_echoes.pop_front();
        count = std::min(echo.size(), capacity);
        std::memcpy(buffer, echo.data(), count);
        return true;
    }
    uint8_t packet[maxPacket];
    const ssize_t got = ::recv(m_socket, packet, sizeof packet, MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        error = lineFailure;
        return false;
    }
    if (got == 0) {
        // The peer has gone: a line that has died.
        error = lineFailure;
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(got);
    if (length > sizeof packet || length - std::min(length, fcsBytes) > capacity) {
        error = frameTooLong;
        return false;
    }
    if (length < fcsBytes) {
        error = crcError;
        return false;
    }
    const std::size_t frame = length - fcsBytes;
    const uint16_t fcs = calculateFcsRange(packet, packet + frame);
    if (frame == 0 || packet[frame] != (fcs >> 8) || packet[frame + 1] != (fcs & 0xFF)) {
        error = crcError;
        return false;
    }
    std::memcpy(buffer, packet, frame);
    count = frame;
    return true;
}

bool EmulatedSyncAdapter::write(const uint8_t *bytes, std::size_t length, std::size_t &written, int &error)
{
    written = 0;
    if (!isOpen()) {
        error = notOpen;
        return false;
    }
    std::vector<uint8_t> packet(bytes, bytes + length);
    const uint16_t fcs = calculateFcsRange(bytes, bytes + length);
    packet.push_back(static_cast<uint8_t>(fcs >> 8));
    packet.push_back(static_cast<uint8_t>(fcs & 0xFF));
    if (::send(m_socket, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(packet.size())) {
        error = lineFailure;
        return false;
    }
    written = length;
    if (echoes()) {
        std::vector<uint8_t> echo(bytes, bytes + length);
        echo.resize(echo.size() - std::min<std::size_t>(echo.size(), static_cast<std::size_t>(m_echoCut)));
        if (m_echoFlip >= 0 && static_cast<std::size_t>(m_echoFlip) < echo.size())
            echo[static_cast<std::size_t>(m_echoFlip)] ^= 0xFF;
        m_echoCut = 0;
        m_echoFlip = -1;
        m_echoes.push_back(std::move(echo));
    }
    return true;
}

bool EmulatedSyncAdapter::waitReadable(int ms)
{
    if (!isOpen())
        return false;
    return !m_echoes.empty() || waitOn(m_socket, ms);
}
