/*
 * Runs one background thread that plays SDLC secondary stations over a Unix seqpacket socket. run
 * accepts the adapter and tap connections, and handle checks each frame's FCS and logs it. answer
 * then applies the station's link rules and queued faults, and request assembles multi-frame
 * messages and queues replies built from the simulator's devices. Replies wait in each station's
 * outgoing queue and leave one frame per answer. All station and socket state is shared under
 * m_mutex between that thread and the test thread, and m_changed wakes the wait methods after each
 * socket event.
 */
#include "support/SdlcOutstation.h"

#include "comms/hdlc/EmulatedSyncAdapter.h"
#include "core/base/Crc.h"
#include "statistics/HDLCStatistics.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uint8_t pf = 0x10;
constexpr uint8_t uaControl = 0x63;
constexpr uint8_t dmControl = 0x0F;
constexpr uint8_t frmrControl = 0x87;
constexpr uint8_t snrmControl = 0x83;
constexpr uint8_t discControl = 0x43;
constexpr uint8_t broadcast = 0xFF;
constexpr std::size_t dataPerFrame = 59;
constexpr std::size_t stationStatusData = 27;

// Builds an I-frame control with P/F set: N(R) in the top three bits, N(S) in bits 1 to 3, and bit
// 0 clear. For ns 2 and nr 3: 0x60 | 0x04 | 0x10 = 0x74.
uint8_t iControl(uint32_t ns, uint32_t nr)
{
    return static_cast<uint8_t>(((nr << 5) & 0xE0) | ((ns << 1) & 0x0E) | pf);
}

} // namespace

SdlcOutstation::SdlcOutstation(OutstationSimulator &devices, const std::string &deviceName,
                               const std::string &tapName)
    : m_devices(devices)
{
    // run polls this descriptor beside the sockets, and only the destructor writes to it, to end
    // the otherwise endless poll.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_listen = listenOn(deviceName);
    // With no tap name m_tapListen stays -1, and run never polls it.
    if (!tapName.empty())
        m_tapListen = listenOn(tapName);
    // The thread starts last, once every descriptor it polls is set.
    m_thread = std::thread([this] { run(); });
}

SdlcOutstation::~SdlcOutstation()
{
    // The flag is set before the wake, so run sees it as soon as poll returns and leaves its loop.
    m_stop = true;
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    // The thread is joined before anything is closed, so it never polls or sends on a closed
    // descriptor.
    m_thread.join();
    for (int fd : {m_listen, m_peer, m_tapListen, m_tap, m_wake}) {
        if (fd >= 0)
            ::close(fd);
    }
}

int SdlcOutstation::listenOn(const std::string &name)
{
    const std::string path = EmulatedSyncAdapter::socketPath(name);
    // The folder is created if needed, and any socket file left at the path is unlinked, because
    // bind fails on an existing path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size-1 bytes are copied into the zeroed address, so sun_path stays terminated; a
    // longer path is cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Any failure gives -1, which run and send treat as no socket.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

SdlcOutstation::Bytes SdlcOutstation::withFcs(const Bytes &frame)
{
    Bytes packet = frame;
    // The FCS is appended high byte first.
    const uint16_t fcs = calculateFcs(frame);
    packet.push_back(static_cast<uint8_t>(fcs >> 8));
    packet.push_back(static_cast<uint8_t>(fcs & 0xFF));
    return packet;
}

void SdlcOutstation::send(int fd, const Bytes &frame, bool badFcs)
{
    Bytes packet = withFcs(frame);
    // Flipping every bit of the last FCS byte guarantees a mismatch.
    if (badFcs)
        packet.back() ^= 0xFF;
    // With no peer (-1) the frame is dropped quietly. MSG_NOSIGNAL keeps a peer that has gone from
    // raising SIGPIPE.
    if (fd >= 0)
        (void)!::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
}

void SdlcOutstation::sendToTap(const Bytes &frame, bool badFcs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    send(m_tap, frame, badFcs);
}

bool SdlcOutstation::offerToTap(const Bytes &frame)
{
    const Bytes packet = withFcs(frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    // MSG_DONTWAIT makes a full send buffer fail at once instead of blocking. The result is true
    // only when send reports the whole length.
    return m_tap >= 0 && ::send(m_tap, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
                             static_cast<ssize_t>(packet.size());
}

void SdlcOutstation::setTapBufferBytes(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only a connected tap can be sized, so this has an effect only after waitForTapPeer.
    if (m_tap >= 0)
        ::setsockopt(m_tap, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void SdlcOutstation::run()
{
    while (!m_stop) {
        // The list is rebuilt on each pass because the accepts and closes below change which
        // sockets exist.
        std::vector<pollfd> fds = {{m_wake, POLLIN, 0}};
        for (int fd : {m_listen, m_peer, m_tapListen}) {
            if (fd >= 0)
                fds.push_back({fd, POLLIN, 0});
        }
        // Only this thread changes the sockets it waits on, and the destructor's wake ends the wait:
        // a quiet line costs no wake-ups (the idle benchmarks measure the drivers beside it).
        if (::poll(fds.data(), fds.size(), -1) <= 0)
            continue;
        for (const pollfd &ready : fds) {
            // POLLHUP is taken too, so a closed peer reaches the recv below, which returns 0 and
            // closes it.
            if (!(ready.revents & (POLLIN | POLLHUP)))
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (ready.fd == m_listen || ready.fd == m_tapListen) {
                // A new connection replaces the previous one on that listener, which is closed. A
                // failed accept leaves the slot at -1.
                const int accepted = ::accept4(ready.fd, nullptr, nullptr, SOCK_CLOEXEC);
                int &slot = ready.fd == m_listen ? m_peer : m_tap;
                if (slot >= 0)
                    ::close(slot);
                slot = accepted;
            } else if (ready.fd == m_peer) {
                uint8_t buffer[4096];
                const ssize_t got = ::recv(m_peer, buffer, sizeof buffer, MSG_DONTWAIT);
                // Zero or an error means the adapter's end is gone. The peer is closed, and run
                // waits for the next accept.
                if (got <= 0) {
                    ::close(m_peer);
                    m_peer = -1;
                } else {
                    handle(Bytes(buffer, buffer + got));
                }
            }
            // The notify follows each ready descriptor, so the wait methods recheck received
            // frames, connection state and the tap.
            m_changed.notify_all();
        }
    }
}

void SdlcOutstation::handle(const Bytes &packet)
{
    // The tap gets the raw frame before any check, bad FCS and short frames included.
    if (m_tap >= 0)
        (void)!::send(m_tap, packet.data(), packet.size(), MSG_NOSIGNAL);
    // A frame shorter than address, control and two FCS bytes is not checked.
    if (packet.size() < 4)
        return;
    const Bytes frame(packet.begin(), packet.end() - 2);
    // The FCS is recomputed. A frame that does not match is neither logged nor answered, so
    // waitForReceived never counts it.
    if (withFcs(frame) != packet)
        return;
    m_received.push_back({frame[0], frame[1], Bytes(frame.begin() + 2, frame.end())});
    auto it = m_stations.find(frame[0]);
    // Frames to an address with no station are logged but get no answer.
    if (it != m_stations.end())
        answer(it->second, frame[0], frame);
}

void SdlcOutstation::reply(const Bytes &frame, Fault fault)
{
    if (fault == Fault::drop)
        return;
    send(m_peer, frame, fault == Fault::badFcs);
    if (m_tap >= 0)
        send(m_tap, frame, fault == Fault::badFcs);
    // repeat sends a second, good copy to the peer only; the tap sees the frame once.
    if (fault == Fault::repeat)
        send(m_peer, frame, false);
}

void SdlcOutstation::answer(Station &station, uint8_t address, const Bytes &frame)
{
    // A silent station keeps its queued faults for later.
    if (station.silent)
        return;
    const uint8_t control = frame[1];
    Fault fault = Fault::none;
    // One fault is used for each frame to the station, even a frame that then gets no answer.
    if (!station.faults.empty()) {
        fault = station.faults.front();
        station.faults.pop_front();
    }
    if (fault == Fault::silent)
        return;
    // DM and FRMR answer any command and drop the connection; the queued fault does not spoil this
    // answer itself.
    if (fault == Fault::dm || fault == Fault::frmr) {
        station.connected = false;
        reply(fault == Fault::dm
                  ? Bytes{address, static_cast<uint8_t>(dmControl | pf)}
                  : Bytes{address, static_cast<uint8_t>(frmrControl | pf), control, 0x00, 0x01},
              Fault::none);
        return;
    }
    const uint8_t code = control & static_cast<uint8_t>(~pf);
    // Bit 0 clear marks an I-frame. Only an I-frame whose N(S) equals V(R) is taken; one out of
    // sequence still gets the RR or I-frame answer below, with the unchanged N(R).
    if ((control & 0x01) == 0) {
        const uint32_t ns = (control >> 1) & 7;
        if (ns == station.vr) {
            station.vr = (station.vr + 1) % 8;
            // request may queue a reply, which the code below sends in this same answer.
            request(station, address, Bytes(frame.begin() + 2, frame.end()));
        }
    } else if (code == snrmControl) {
        station.connected = true;
        // SNRM resets both sequence counters and drops replies not yet sent.
        station.vs = station.vr = 0;
        station.outgoing.clear();
        reply({address, static_cast<uint8_t>(uaControl | pf)}, fault);
        return;
    } else if (code == discControl) {
        station.connected = false;
        reply({address, static_cast<uint8_t>(uaControl | pf)}, fault);
        return;
    } else if ((control & 0x0F) != 0x01) {
        return; // only RR polls are answered further
    }
    // One queued information field goes out per answer; the rest wait for later polls.
    if (!station.outgoing.empty()) {
        // Sized first and then filled: GCC 12 at -O2 takes inserting into the two-byte header for a
        // read past its end (-Warray-bounds).
        const Bytes &payload = station.outgoing.front();
        Bytes out(2 + payload.size());
        out[0] = address;
        out[1] = iControl(station.vs, station.vr);
        std::copy(payload.begin(), payload.end(), out.begin() + 2);
        station.outgoing.pop_front();
        station.vs = (station.vs + 1) % 8;
        reply(out, fault);
    } else {
        // An RR with N(R) = V(R): for vr 5, 0xA0 | 0x01 | 0x10 = 0xB1.
        reply({address, static_cast<uint8_t>(((station.vr << 5) & 0xE0) | 0x01 | pf)}, fault);
    }
}

void SdlcOutstation::queueLocked(Station &station, uint8_t address, uint8_t ci, uint8_t incompleteCi,
                                 const Bytes &data)
{
    // All frames of one message share msn, which wraps at 256 as a uint8_t.
    const uint8_t msn = station.msn++;
    std::size_t at = 0;
    uint8_t psn = 0;
    // The do-while makes empty data still yield one frame. For 130 bytes the takes are 59, 59 and
    // 12, with psn 0, 1 and 2. The first two frames carry incompleteCi when it is non-zero, and
    // the last carries ci.
    do {
        const std::size_t take = std::min(dataPerFrame, data.size() - at);
        const bool last = at + take >= data.size();
        // Each information field opens with five bytes (lcc, station address, psn, msn, CI) before
        // its data.
        Bytes field = {station.lcc, address, psn++, msn, last || incompleteCi == 0 ? ci : incompleteCi};
        field.insert(field.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + take));
        station.outgoing.push_back(field);
        at += take;
    } while (at < data.size());
}

void SdlcOutstation::request(Station &station, uint8_t address, const Bytes &information)
{
    // Broadcasts are ignored, and so are fields too short for the five-byte header with the CI at
    // index 4.
    if (address == broadcast || information.size() < 5)
        return;
    const uint8_t ci = information[4];
    const Bytes data(information.begin() + 5, information.end());
    // Incomplete codes of the messages the LCC sends in several frames, by their complete code.
    static const std::map<uint8_t, uint8_t> completeOf = {{0x38, 0x39}, {0x49, 0x4A}, {0x44, 0x40},
                                                          {0x26, 0x27}, {0x42, 0x43}, {0x22, 0x23}};
    // A part under an incomplete code is appended under its complete code and gets no answer yet.
    // For example, data {1, 2} sent under 0x38 is held as partial[0x39], and a later 0x39 frame
    // with {3} completes the message {1, 2, 3}.
    if (auto incomplete = completeOf.find(ci); incomplete != completeOf.end()) {
        Bytes &held = station.partial[incomplete->second];
        held.insert(held.end(), data.begin(), data.end());
        return;
    }
    // Moving out and erasing leaves no partial behind. With none held, operator[] gives an empty
    // start, and the data alone forms the message.
    Bytes message = std::move(station.partial[ci]);
    station.partial.erase(ci);
    message.insert(message.end(), data.begin(), data.end());
    station.messages[ci].push_back(message);

    Bytes answer;
    auto everyDevice = [&](const Bytes &addresses, auto entry) {
        Bytes out;
        std::vector<uint8_t> list(addresses.begin(), addresses.end());
        // A list that starts with 0xFF means every address from 0 to 254 that has a device in the
        // simulator. Otherwise, addresses with no device are skipped.
        if (!list.empty() && list[0] == 0xFF) {
            list.clear();
            for (int a = 0; a < 255; ++a) {
                if (m_devices.device(static_cast<uint8_t>(a)))
                    list.push_back(static_cast<uint8_t>(a));
            }
        }
        for (uint8_t device : list) {
            if (auto found = m_devices.device(device))
                entry(out, *found);
        }
        return out;
    };
    // A CI with no case is still stored in messages but gets nothing queued.
    switch (ci) {
    case 0x20:
        queueLocked(station, address, 0x21, 0, Bytes(stationStatusData, 0));
        break;
    case 0x43:
        queueLocked(station, address, 0x46, 0x45, everyDevice(message, [](Bytes &out, const auto &d) {
                        out.insert(out.end(), {d.address, d.status1, d.status2});
                    }));
        break;
    case 0x23:
        queueLocked(station, address, 0x25, 0x24, everyDevice(message, [](Bytes &out, const auto &d) {
                        out.insert(out.end(), {d.address, d.softwareModification, d.storesType});
                    }));
        break;
    case 0x27: {
        Bytes addresses;
        // Only the first byte of each two-byte pair is an address, and an odd trailing byte is
        // dropped.
        for (std::size_t i = 0; i + 1 < message.size(); i += 2)
            addresses.push_back(message[i]);
        queueLocked(station, address, 0x29, 0x28, everyDevice(addresses, [](Bytes &out, const auto &d) {
                        out.insert(out.end(), {d.address, d.testResult1, 0x00});
                    }));
        break;
    }
    case 0x1B:
        queueLocked(station, address, 0x1D, 0x1C, {});
        break;
    case 0x36:
        queueLocked(station, address, 0x36, 0, {});
        break;
    case 0x39:
        queueLocked(station, address, 0x39, 0, {});
        break;
    default:
        break;
    }
}

void SdlcOutstation::addStation(uint8_t address, uint8_t lcc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates the station if it is absent. queueFault, setSilent and queueReply do the
    // same, so any of them makes an address answer, with lcc 0 unless it is set here.
    m_stations[address].lcc = lcc;
}

void SdlcOutstation::queueFault(uint8_t address, Fault fault, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < count; ++i)
        m_stations[address].faults.push_back(fault);
}

void SdlcOutstation::setSilent(uint8_t address, bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stations[address].silent = silent;
}

void SdlcOutstation::queueReply(uint8_t address, uint8_t ci, uint8_t incompleteCi, const Bytes &data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    queueLocked(m_stations[address], address, ci, incompleteCi, data);
}

std::vector<SdlcOutstation::Received> SdlcOutstation::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::size_t SdlcOutstation::receivedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received.size();
}

bool SdlcOutstation::waitForReceived(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= n; });
}

bool SdlcOutstation::waitForAllWritten(int timeoutMs) const
{
    const HDLCStatistics *statistics = HDLCStatistics::getInstance();
    // The totals are read once, so frames written after the call are not waited for.
    const uint64_t written = statistics->getTotal(HDLCStatistics::FramesTransmitted) +
                             statistics->getTotal(HDLCStatistics::FramesBroadcast);
    return waitForReceived(static_cast<std::size_t>(written), timeoutMs);
}

std::vector<SdlcOutstation::Bytes> SdlcOutstation::messages(uint8_t address, uint8_t ci) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto station = m_stations.find(address);
    if (station == m_stations.end())
        return {};
    auto found = station->second.messages.find(ci);
    return found == station->second.messages.end() ? std::vector<Bytes>{} : found->second;
}

bool SdlcOutstation::isConnected(uint8_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto station = m_stations.find(address);
    return station != m_stations.end() && station->second.connected;
}

bool SdlcOutstation::waitForConnected(uint8_t address, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        auto station = m_stations.find(address);
        return station != m_stations.end() && station->second.connected;
    });
}

bool SdlcOutstation::waitForTapPeer(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_tap >= 0; });
}
