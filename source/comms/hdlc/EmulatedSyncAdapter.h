#pragma once
#include "comms/hdlc/SyncAdapter.h"

#include <deque>
#include <string>
#include <vector>

// The emulated synchronous adapter: the device name maps to a Unix-domain SOCK_SEQPACKET socket at
// run/<name> under the program's folder, where the outstation simulator (or a tap of a polled link)
// listens. One packet is one frame with its FCS as it stands on the wire; the FCS is added and
// checked here, so that a peer can send a frame with a bad one. Opening fails when nothing listens,
// as with an adapter that is not there.
//
// When the block selects the echoing line (offset 4 set to 7, as interface mode 2
// does), every written frame comes back to the next reads as a half-duplex line echoes it.
class EmulatedSyncAdapter : public SyncAdapter {
public:
    static constexpr const char *socketFolder = "run";
    // Room for any packet a peer sends; longer ones are cut and refused.
    static constexpr std::size_t maxPacket = 4096;

    EmulatedSyncAdapter();
    ~EmulatedSyncAdapter() override;

    // The socket path of a device name.
    static std::string socketPath(const std::string &deviceName);

    bool open(const std::string &deviceName) override;
    void close() override;
    bool isOpen() const override { return m_socket >= 0; }

    bool read(uint8_t *buffer, std::size_t capacity, std::size_t &count, int &error) override;
    bool write(const uint8_t *bytes, std::size_t length, std::size_t &written, int &error) override;
    bool waitReadable(int ms) override;

    // Makes the next echo of a written frame differ (tests of the echo check): the frame is cut
    // by cut bytes, or its byte at flip changed.
    void spoilNextEcho(int cut, int flip);

private:
    bool echoes() const;

    int m_socket = -1;
    std::deque<std::vector<uint8_t>> m_echoes;
    int m_echoCut = 0;
    int m_echoFlip = -1;
};
