#include "support/IpLink.h"
#include "support/Patience.h"

#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Call = RecordingManager::Call;
using Bytes = std::vector<uint8_t>;

const Bytes statusRequest = {0x22, 0x00, 0x00};
const Bytes statusReply = {0x23, 0x00, 0x00};

uint64_t countOf(const std::string &name, int counter)
{
    return IpLink::statistics().getCountByName(name, counter);
}

IpLink::Options
withFakeClock(const std::string &timing = "IPRetries=0\nIPReplyTimeout=300\nKeepAliveTimeout=0\n")
{
    IpLink::Options options;
    options.fakeClock = true;
    options.timing = timing;
    return options;
}

} // namespace

TEST(IpStreamTest, FramesSplitAcrossReadsAndFramesLongerThanAReadArriveWhole)
{
    struct Case {
        const char *name;
        Bytes request;
        int pieces;
        int gapMs;
    };
    Bytes multiMessage = {0x2C};
    for (int i = 0; i < 600; ++i)
        multiMessage.push_back(static_cast<uint8_t>(0x41 + i % 26));
    const Case cases[] = {
        {"reply in three writes", statusRequest, 3, 30},
        {"reply of 627 bytes", multiMessage, 1, 0},
        {"reply of 627 bytes in five writes", multiMessage, 5, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IpLink link;
        link.outstations[0]->setSplitWrites(c.pieces, c.gapMs);
        link.addStation();
        link.request(c.request);
        ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
        EXPECT_EQ(link.manager().packets(Call::replyReceived).at(0).getLength(),
                  static_cast<int>(c.request.size()));
        EXPECT_EQ(countOf(link.address(), CommsStatistics::ShortPackets), 0u);
        EXPECT_EQ(link.outstations[0]->connectionsAccepted(), 1u);
    }
}

TEST(IpStreamTest, FloodOfSmallFramesIsHandledWholeWithoutDroppingTheLink)
{
    IpLink link;
    IpSecondaryStation *station = link.addStation();
    constexpr int frames = 3000;
    link.outstations[0]->flood(statusReply, frames);
    // However slowly a busy machine lets them through, as long as they keep coming.
    for (std::size_t seen = 0; !link.manager().waitFor(Call::unsolicited, frames, patientWaitMs);) {
        const std::size_t now = link.manager().count(Call::unsolicited);
        ASSERT_GT(now, seen) << "no frame came for " << patientWaitMs << " ms";
        seen = now;
    }
    EXPECT_EQ(countOf(link.address(), CommsStatistics::PacketsRxedOK), static_cast<uint64_t>(frames));
    EXPECT_EQ(link.outstations[0]->connectionsAccepted(), 1u);
    EXPECT_TRUE(link.outstations[0]->isConnected());
    // The script's queue of status replies keeps only the newest.
    std::size_t queued = 0;
    DataPacket reply;
    while (station->popStatusReply(reply))
        ++queued;
    EXPECT_EQ(queued, IpSecondaryStation::maxStatusReplies);
}

TEST(IpStreamTest, GarbledOrCutStreamIsLoggedDroppedAndConnectedAgainAfterTheBackOff)
{
    struct Case {
        const char *name;
        // What the peer does to the stream: garbage, half a frame then close, a whole frame and half
        // of the next then silence.
        int kind;
        int counter;
        std::size_t logged;
    };
    const Case cases[] = {
        {"length that no frame can have", 0, CommsStatistics::PacketsWithBadData, 1},
        {"connection closed mid-frame", 1, CommsStatistics::ShortPackets, 1},
        {"frame never completed", 2, CommsStatistics::ShortPackets, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IpLink link(withFakeClock());
        IpSecondaryStation *station = link.addStation();
        IpOutstation &outstation = *link.outstations[0];
        HalvernFrames halvern(HalvernFrames::builtLibrary());
        const Bytes frame = halvern.wrap(statusReply);
        const Bytes half(frame.begin(), frame.begin() + 10);
        if (c.kind == 0)
            outstation.sendRaw({0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x02});
        if (c.kind == 1) {
            outstation.sendRaw(half);
            outstation.closeConnection();
        }
        if (c.kind == 2) {
            // In one write, so in one read: once the whole frame is handed on, the rest waits in
            // the buffer and its grace runs.
            Bytes both = frame;
            both.insert(both.end(), half.begin(), half.end());
            outstation.sendRaw(both);
            ASSERT_TRUE(link.manager().waitFor(Call::unsolicited));
            link.advanceMs(IpConnection::insufficientBytesMs + 1);
        }
        ASSERT_TRUE(IpLink::waitUntil([&] { return !station->isMainConnected(); }));
        EXPECT_EQ(countOf(link.address(), c.counter), 1u);
        EXPECT_EQ(link.logger->getHistory().size(), c.logged);

        // Nothing happens until the back-off has run out; then the link comes back with an empty
        // buffer, so the next frame reads whole.
        link.advanceMs(IpConnection::backOffMs - 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(outstation.connectionsAccepted(), 1u);
        link.advanceMs(1001);
        ASSERT_TRUE(outstation.waitForConnections(2));
        ASSERT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected(); }));
        const std::size_t before = link.manager().count(Call::unsolicited);
        outstation.sendPlain(statusReply);
        ASSERT_TRUE(link.manager().waitFor(Call::unsolicited, before + 1));
        EXPECT_EQ(link.manager().count(Call::replyFailed), 0u);
    }
}

// Each move of the fake clock comes once the station has armed what it waits for (passOf), so no
// move is lost on a thread that a busy machine runs late, and none is made twice.
TEST(IpStreamTest, KeepAliveGoesOutOnAnIdleLinkAndIsReportedAsItsSendAndReply)
{
    IpLink link(withFakeClock("IPRetries=1\nIPReplyTimeout=300\nKeepAliveTimeout=1\n"));
    link.addStation();
    IpOutstation &outstation = *link.outstations[0];

    // The keep-alive's send and its reply reach the manager as a request's would.
    ASSERT_TRUE(link.passOf());
    link.advanceMs(1001);
    ASSERT_TRUE(outstation.waitForReceived(1));
    EXPECT_EQ(outstation.received().at(0), statusRequest);
    ASSERT_TRUE(link.manager().waitFor(Call::replyReceived));
    EXPECT_EQ(countOf(link.address(), CommsStatistics::PacketsReplyOK), 1u);
    EXPECT_EQ(link.manager().count(Call::packetSent), 1u);
    EXPECT_EQ(link.manager().packets(Call::replyReceived).at(0).toHexText(), "23 00 00");

    // Unanswered: repeated as any request, each send reported, then the link is made again
    // without a reply-failed call to the manager, which never asked.
    link.manager().clear();
    link.devices.setSilent(1, true);
    ASSERT_TRUE(link.passOf());
    link.advanceMs(1001);
    ASSERT_TRUE(outstation.waitForReceived(2));
    ASSERT_TRUE(link.passOf());
    link.advanceMs(301);
    ASSERT_TRUE(outstation.waitForReceived(3));
    ASSERT_TRUE(link.passOf());
    link.advanceMs(301);
    ASSERT_TRUE(outstation.waitForConnections(2));
    EXPECT_EQ(outstation.received().size(), 3u);
    EXPECT_EQ(countOf(link.address(), CommsStatistics::FailuresToReply), 2u);
    EXPECT_TRUE(IpLink::waitUntil([&] { return link.manager().count(Call::packetSent) == 2; }));
    EXPECT_EQ(link.manager().count(Call::replyFailed), 0u);
    EXPECT_EQ(link.manager().count(Call::replyReceived), 0u);
}

TEST(IpStreamTest, RefusedPeerIsTriedTwiceThenAfterEachBackOffUntilItListensAgain)
{
    IpLink link(withFakeClock());
    IpSecondaryStation *station = link.addStation();
    IpOutstation &outstation = *link.outstations[0];
    const std::size_t downs = link.sink->count(WM_IP_DISCONNECTED);
    outstation.refuse();
    outstation.closeConnection();
    // The dropped link says so once its back-off runs.
    ASSERT_TRUE(IpLink::waitUntil(
        [&] { return !station->isMainConnected() && link.sink->count(WM_IP_DISCONNECTED) >= downs + 1; }));

    // Two refused attempts (each ends with a disconnected notice), then the next back-off; no request
    // was waiting, so no failure is heard.
    link.advanceMs(IpConnection::backOffMs + 1);
    ASSERT_TRUE(IpLink::waitUntil([&] { return link.sink->count(WM_IP_DISCONNECTED) >= downs + 3; }));
    ASSERT_TRUE(outstation.listen());
    link.advanceMs(IpConnection::backOffMs / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(outstation.connectionsAccepted(), 1u);
    link.advanceMs(IpConnection::backOffMs / 2 + 1);
    ASSERT_TRUE(outstation.waitForConnections(2));
    EXPECT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected(); }));
    EXPECT_EQ(link.manager().count(Call::replyFailed), 0u);
}

TEST(IpStreamTest, StationWhoseConnectFailedIsNotSteppedUntilItIsConnectedAgain)
{
    IpLink link(withFakeClock());
    link.outstations[0]->refuse();
    IpSecondaryStation *station = link.addStation(0, false);
    const std::size_t downs = link.sink->count(WM_IP_DISCONNECTED);
    station->connect();
    // The refused attempt and the station's closing of the connection it gave up each say so.
    ASSERT_TRUE(IpLink::waitUntil([&] { return link.sink->count(WM_IP_DISCONNECTED) >= downs + 2; }));
    EXPECT_FALSE(station->isMainConnected());
    ASSERT_TRUE(link.outstations[0]->listen());
    link.advanceMs(IpConnection::backOffMs * 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(link.outstations[0]->connectionsAccepted(), 0u);
    // Its manager timer still runs.
    station->startTimer(10);
    link.advanceMs(11);
    EXPECT_TRUE(link.manager().waitFor(Call::timerExpired));

    station->connect();
    EXPECT_TRUE(IpLink::waitUntil([&] { return station->isMainConnected(); }));
}

TEST(IpStreamTest, FrameWaitingForRoomAtASlowReaderIsNotCutShortByOtherWork)
{
    IpLink::Options options;
    options.broadcasts = "FlasherSyncBroadcast=off\nLuminanceBroadcast=off\nIPBroadcastMethod=tcp\n";
    IpLink link(options);
    // A peer with a small receive window that reads nothing at first.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 1024;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&bound), sizeof bound), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length);
    const std::string address = "127.0.0.1:" + std::to_string(ntohs(bound.sin_port));

    IpSecondaryStation station(address, nullptr, nullptr, nullptr);
    station.start(0);
    station.connect();
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(IpLink::waitUntil([&] { return station.isMainConnected(); }));

    // Far more than the socket buffers hold: the station soon waits for room, while other work
    // keeps waking it. From here on the peer does no more than it must between its reads: under
    // load every step it takes may hold the next read back.
    constexpr int frames = 2000;
    Bytes message(900, 0x01);
    message[0] = 0x27;
    const DataPacket flasher(message.data(), static_cast<int>(message.size()));
    const std::size_t expected = frames * HalvernFrames(HalvernFrames::builtLibrary()).wrap(message).size();
    const int large = 1 << 20;
    std::vector<uint8_t> buffer(4 * large);
    for (int i = 0; i < frames; ++i)
        station.sendBroadcastTo(flasher, address);
    // A few tenths of a second of wake-ups, however few of them a busy machine lets through: the
    // peer must read again well within the send's time-out.
    const auto wakingUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int i = 0; i < 30 && std::chrono::steady_clock::now() < wakingUntil; ++i) {
        station.wakeUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The peer reads again well within the send time-out: every frame arrives on the one link. It
    // now takes in more at a time, all that waits at each read, so that the station seldom waits for
    // room again however seldom a busy machine runs the two threads in turn; it reads for as long as
    // bytes keep coming.
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &large, sizeof large);
    std::size_t received = 0;
    while (received < expected) {
        pollfd in{peer, POLLIN, 0};
        if (::poll(&in, 1, patientWaitMs) <= 0)
            break;
        const ssize_t count = ::recv(peer, buffer.data(), buffer.size(), 0);
        if (count <= 0)
            break;
        received += static_cast<std::size_t>(count);
    }
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(station.isMainConnected());

    // A stop still ends such a wait at once: a stop that waited the send out would take the rest
    // of the send's time-out, which began a moment before, while a busy machine may take a while
    // over the stop itself. (That the wait ends on the stop's descriptor, and not at a time-out of a
    // minute, SocketTest shows.)
    for (int i = 0; i < 3 * frames; ++i)
        station.sendBroadcastTo(flasher, address);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stopStart = std::chrono::steady_clock::now();
    EXPECT_TRUE(station.stop(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart,
              std::chrono::milliseconds(IpConnection::sendTimeoutMs * 3 / 4));
    ::close(peer);
    ::close(listener);
}
