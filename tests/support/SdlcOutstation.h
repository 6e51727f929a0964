#pragma once
#include "support/OutstationSimulator.h"
#include "support/Patience.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The SDLC face of the outstation simulator: on the far end of the emulated synchronous adapter
// (the SOCK_SEQPACKET socket run/<device> of the program folder) it answers as transponder
// stations at chosen addresses, with the simulator's devices behind every one of them. It takes
// SNRM and DISC with UA, RR polls with RR or its next I-frame, I-frames with their N(S)/N(R), and
// answers the requests the site model handles (station status, device status, test, set, fault
// report, reset, site data and device data in several frames). On request a station stays silent,
// answers FRMR or DM, sends a frame with a bad FCS, repeats or drops a frame.
//
// A tap (run/<tap>) gets a copy of every frame of both directions, for the passive monitor; frames
// can also be put on the tap alone, as a link polled by another LCC.
class SdlcOutstation {
public:
    using Bytes = OutstationSimulator::Bytes;

    enum class Fault { none, silent, frmr, dm, badFcs, repeat, drop };

    struct Received {
        uint8_t address = 0;
        uint8_t control = 0;
        Bytes information;
    };

    SdlcOutstation(OutstationSimulator &devices, const std::string &deviceName,
                   const std::string &tapName = "");
    ~SdlcOutstation();
    SdlcOutstation(const SdlcOutstation &) = delete;
    SdlcOutstation &operator=(const SdlcOutstation &) = delete;

    // A transponder station at the SDLC address; its replies name lcc as their destination.
    void addStation(uint8_t address, uint8_t lcc);
    // The next count answers of the station are spoiled so.
    void queueFault(uint8_t address, Fault fault, int count = 1);
    void setSilent(uint8_t address, bool silent);
    // A message the station sends at its next chance (split over frames of at most 64 bytes).
    void queueReply(uint8_t address, uint8_t ci, uint8_t incompleteCi, const Bytes &data);

    // Frames put straight on the tap, with a good FCS (or a bad one).
    void sendToTap(const Bytes &frame, bool badFcs = false);
    // A frame offered to the tap as a line offers it to an adapter that may be late: it never
    // waits, and false means the adapter's buffer was full and the frame is lost. The buffer holds
    // about `bytes` (the socket's send buffer; the kernel keeps a small minimum).
    bool offerToTap(const Bytes &frame);
    void setTapBufferBytes(int bytes);

    std::vector<Received> received() const;
    std::size_t receivedCount() const;
    bool waitForReceived(std::size_t n, int timeoutMs = patientWaitMs) const;
    // Waits until every frame the program's adapter has written by now has come here: the link
    // statistics' frames transmitted and broadcast (a broadcast is counted apart, and comes here
    // too). They come on the adapter's own thread, later than the write.
    bool waitForAllWritten(int timeoutMs = patientWaitMs) const;
    // The whole messages (data of all parts) each station received, by CI.
    std::vector<Bytes> messages(uint8_t address, uint8_t ci) const;
    bool isConnected(uint8_t address) const;
    bool waitForConnected(uint8_t address, int timeoutMs = patientWaitMs) const;
    bool waitForTapPeer(int timeoutMs = patientWaitMs) const;

    static Bytes withFcs(const Bytes &frame);

private:
    struct Station {
        uint8_t lcc = 0;
        bool connected = false;
        uint32_t vs = 0;
        uint32_t vr = 0;
        bool silent = false;
        std::deque<Fault> faults;
        std::deque<Bytes> outgoing; // information fields ready to go
        std::map<uint8_t, Bytes> partial;
        std::map<uint8_t, std::vector<Bytes>> messages;
        uint8_t msn = 0;
    };

    int listenOn(const std::string &name);
    void run();
    void handle(const Bytes &packet);
    void answer(Station &station, uint8_t address, const Bytes &frame);
    void request(Station &station, uint8_t address, const Bytes &information);
    void queueLocked(Station &station, uint8_t address, uint8_t ci, uint8_t incompleteCi, const Bytes &data);
    void send(int fd, const Bytes &frame, bool badFcs);
    void reply(const Bytes &frame, Fault fault);

    OutstationSimulator &m_devices;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<uint8_t, Station> m_stations;
    std::vector<Received> m_received;
    int m_listen = -1;
    int m_peer = -1;
    int m_tapListen = -1;
    int m_tap = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
