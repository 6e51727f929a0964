#include "comms/link/Socket.h"
#include "support/InterruptingSignal.h"
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t loopback = makeIpAddress(127, 0, 0, 1);

// A listening TCP socket on a loopback port of the system's choice.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    uint16_t port = 0;

    Listener()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(loopback);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd, 4);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
};

} // namespace

TEST(SocketTest, AddressesAreBuiltFirstOctetMostSignificant)
{
    EXPECT_EQ(makeIpAddress(224, 0, 0, 12), 3758096396u);
    EXPECT_EQ(socketStartup(0x0202), 0);
    EXPECT_EQ(socketCleanup(), 0);
}

TEST(SocketTest, OperationsWithoutASocketFail)
{
    Socket none;
    uint8_t byte = 0;
    EXPECT_EQ(none.close(), -1);
    EXPECT_EQ(none.connect(loopback, 1, 100), -1);
    EXPECT_EQ(none.send(&byte, 1), 0);
    EXPECT_EQ(none.receive(&byte, 1), 0);
    EXPECT_FALSE(none.sendTo(&byte, 1, loopback, 1));
    EXPECT_FALSE(none.isReadable());
    EXPECT_FALSE(none.setNonBlocking(true));

    Socket one(Socket::kindUdp);
    EXPECT_TRUE(one.isOpen());
    EXPECT_EQ(one.close(), 0);
    EXPECT_EQ(one.close(), -1);
}

TEST(SocketTest, ReceiveTellsNothingWaitingFromAPeerThatClosed)
{
    Listener listener;
    Socket client(Socket::kindTcp);
    ASSERT_EQ(client.connect(loopback, listener.port, 1000), 0);
    const int server = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(server, 0);

    uint8_t buffer[8];
    EXPECT_FALSE(client.isReadable());
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(socketLastError(), EAGAIN);

    const uint8_t hello[] = {1, 2, 3};
    ASSERT_EQ(::send(server, hello, sizeof hello, 0), 3);
    ASSERT_TRUE(client.sendAll(hello, sizeof hello, 1000));
    ::close(server);
    ASSERT_TRUE(client.isReadable());
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 3);
    EXPECT_TRUE(client.isReadable());
    EXPECT_EQ(client.receive(buffer, sizeof buffer), 0);
}

TEST(SocketTest, ConnectToAPortWhereNothingListensFailsAtOnce)
{
    uint16_t port = 0;
    {
        Listener gone;
        port = gone.port;
    }
    Socket client(Socket::kindTcp);
    EXPECT_EQ(client.connect(loopback, port, 1000), -1);
    Socket other(Socket::kindTcp);
    const Socket::ConnectProgress progress = other.beginConnect(loopback, port);
    EXPECT_TRUE(progress == Socket::ConnectProgress::failed ||
                (progress == Socket::ConnectProgress::inProgress && !other.finishConnect()));
}

// A send waiting for room at a peer that reads nothing ends, having failed, as soon as its wake
// descriptor becomes readable (a stop), not at its own time-out of a minute.
TEST(SocketTest, SendWaitingForRoomEndsWhenWoken)
{
    Listener listener;
    Socket client(Socket::kindTcp);
    ASSERT_EQ(client.connect(loopback, listener.port, 1000), 0);
    const int server = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(server, 0);
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    // Far more than the two sockets' buffers hold.
    const std::vector<uint8_t> bytes(32 << 20);
    std::thread stopper([wake] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint64_t one = 1;
        EXPECT_EQ(::write(wake, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.sendAll(bytes.data(), static_cast<int>(bytes.size()), 60000, wake));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    stopper.join();
    ::close(wake);
    ::close(server);
}

// A connect, and a send waiting for room, that a handled signal interrupts again and again (with
// SA_RESTART or without, which poll ignores) go on waiting, and succeed once the peer is ready.
TEST(SocketTest, WaitsInterruptedByASignalGoOnUntilThePeerIsReady)
{
    struct Case {
        const char *name;
        bool sending;
        bool restart;
    };
    const Case cases[] = {
        {"connect", false, false},
        {"connect, SA_RESTART", false, true},
        {"send", true, false},
        {"send, SA_RESTART", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InterruptingSignal signal(c.restart);
        // A backlog of none holds one connection that is not accepted; a further one stays pending
        // (its SYN dropped and sent again) until that one is taken.
        Listener listener;
        ASSERT_EQ(::listen(listener.fd, 0), 0);
        Socket first(Socket::kindTcp);
        ASSERT_EQ(first.connect(loopback, listener.port, patientWaitMs), 0);
        pollfd queued{listener.fd, POLLIN, 0};
        ASSERT_TRUE(waitUntil([&] { return ::poll(&queued, 1, 0) > 0; }));
        int server = -1;
        Socket client(Socket::kindTcp);
        // Far more than the two sockets' buffers hold.
        const std::vector<uint8_t> bytes(c.sending ? 32 << 20 : 0);
        if (c.sending) {
            server = ::accept(listener.fd, nullptr, nullptr);
            ASSERT_GE(server, 0);
        }
        WaitingThread waiting([&] {
            if (c.sending)
                return first.sendAll(bytes.data(), static_cast<int>(bytes.size()), patientWaitMs);
            return client.connect(loopback, listener.port, patientWaitMs) == 0;
        });
        constexpr int interruptions = 5;
        EXPECT_EQ(waiting.interrupt(interruptions), interruptions) << "an interruption ended the wait";
        if (c.sending) {
            // The peer reads everything.
            std::thread reader([&] {
                std::vector<uint8_t> buffer(1 << 16);
                std::size_t got = 0;
                while (got < bytes.size()) {
                    const ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        break;
                    got += static_cast<std::size_t>(n);
                }
                EXPECT_EQ(got, bytes.size());
            });
            EXPECT_TRUE(waiting.result());
            // A send that gave up leaves the reader waiting for the rest: the end of the stream.
            first.close();
            reader.join();
        } else {
            // The backlog's connection is taken: the pending one gets in when its SYN comes again.
            server = ::accept(listener.fd, nullptr, nullptr);
            ASSERT_GE(server, 0);
            EXPECT_TRUE(waiting.result());
        }
        ::close(server);
    }
}
