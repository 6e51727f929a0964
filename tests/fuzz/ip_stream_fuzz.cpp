// Sends an arbitrary byte stream to an IP connection as its peer would, through the whole receive
// path: frames cut off the stream, unwrapped by the Halvern library, checked, counted, logged and
// handed to the device configured under the peer's address. Whatever the peer sends, the
// connection must follow the stream or drop it without reading outside a buffer, and must notice
// the peer closing.
#include "support/FakeClock.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
#include "comms/link/IpConnection.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/Socket.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMS.h"
#include "session/TrafficReceiver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Says which expectation failed, since a failure may depend on the inputs before it.
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "ip_stream: %s\n", what);
        std::abort();
    }
}

uint16_t localPort(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int result = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                            : ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return result == 0 ? ntohs(address.sin_port) : 0;
}

// The peer's side and the tester's receive path, made once: connections come and go per input.
// Time stands still, so no time-out of the connection (a frame left incomplete, a reply awaited)
// makes an input's outcome depend on how busy the machine is.
struct Site {
    Site()
    {
        setenv("QUARNEL_HOME", QUARNEL_BIN_DIR, 0);
        socketStartup(0x0202);
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        check(listener >= 0, "no listener");
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        check(::bind(listener, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0, "bind failed");
        check(::listen(listener, 4) == 0, "listen failed");
        socklen_t length = sizeof local;
        check(::getsockname(listener, reinterpret_cast<sockaddr *>(&local), &length) == 0,
              "no listener port");
        address = "127.0.0.1:" + std::to_string(ntohs(local.sin_port));

        COBS *site = COBS::getInstance();
        site->addLCC(0, Transponder::unknownName);
        site->getLCC(0)->addTransponder(0, Transponder::unknownName);
        const std::shared_ptr<Transponder> tpr = site->getLCC(0)->getTransponder(0);
        configured = std::make_unique<StaticEMS>(tpr.get(), "M1/1234A", sfEMS, "EMS", "1", address);
        live = std::make_unique<DynamicEMS>(tpr.get(), address, false);
        tpr->addStaticSignByName(configured.get());
        tpr->addDynamicSignByName(live.get());

        logger = std::make_unique<Logger>(nullptr, nullptr, std::make_shared<const Nmcs2FrameDescriber>());
        receiver = std::make_unique<TrafficReceiver>(logger.get());
        processor = std::make_unique<IpProcessor>(receiver.get(), nullptr);
    }

    // The connection that this input's IpConnection made, never one left over from an input before.
    int accept(int connectionFd) const
    {
        const uint16_t wanted = localPort(connectionFd, false);
        for (int tries = 0; tries < 1000; ++tries) {
            pollfd ready{listener, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const int peer = ::accept(listener, nullptr, nullptr);
            if (peer < 0)
                continue;
            if (localPort(peer, true) == wanted)
                return peer;
            ::close(peer);
        }
        return -1;
    }

    FakeClock clock;
    int listener = -1;
    std::string address;
    std::unique_ptr<StaticSign> configured;
    std::unique_ptr<DynamicSign> live;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<TrafficReceiver> receiver;
    std::unique_ptr<IpProcessor> processor;
};

Site &site()
{
    static Site instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Site &s = site();
    IpConnection connection(s.address, s.processor.get());
    std::vector<IpStepEvent> events;
    connection.connect();
    short pollEvents = 0;
    const int peer = s.accept(connection.getPollFd(pollEvents));
    check(peer >= 0, "the connection never reached the peer");
    for (int i = 0; i < 1000 && !connection.isConnected(); ++i)
        connection.step(true, events);
    check(connection.isConnected(), "the connection was never made");
    ::fcntl(peer, F_SETFL, ::fcntl(peer, F_GETFL) | O_NONBLOCK);

    // The stream goes out as fast as the connection takes it; then the peer closes.
    size_t sent = 0;
    for (int i = 0; sent < size && connection.isConnected() && i < 100000; ++i) {
        const ssize_t written = ::send(peer, data + sent, size - sent, MSG_NOSIGNAL);
        if (written > 0)
            sent += static_cast<size_t>(written);
        else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        connection.step(true, events);
    }
    if (connection.isConnected()) {
        ::shutdown(peer, SHUT_WR);
        for (int i = 0; i < 100000 && connection.isConnected(); ++i)
            connection.step(true, events);
        check(!connection.isConnected(), "the peer's close went unnoticed");
    }
    // The peer's socket is reset, not closed: where the connection dropped the stream first, a
    // close from here would leave the tester's side of it in TIME_WAIT for a minute, and at
    // thousands of inputs a minute those would take every local port (connects then fail with
    // "Cannot assign requested address" and the input looks as if it never reached the peer).
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);
    s.logger->clearHistory();
    return 0;
}
