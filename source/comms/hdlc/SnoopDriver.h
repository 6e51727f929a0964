#pragma once
#include "comms/hdlc/HDLCMessageJoiner.h"
#include "core/threads/Active.h"

#include <atomic>
#include <cstdint>

class FrameReceiver;
class SccDevice;
class SDLCFrame;
class SDLCLogger;

// The passive HDLC monitor: follows a link that a real LCC polls, transmitting nothing. Every frame
// heard goes to the HDLC frame log; the I-frames of both directions are counted per station and CI,
// joined into whole messages and handed to the frame receiver, which logs them and gives them to
// the site model's LCC. The LCC number is learned from the traffic.
//
// All processing runs on the monitor's thread; no lock of its own.
class SnoopDriver : public Active {
public:
    // Station addresses below this are LCC addresses, never outstations.
    static constexpr int firstOutstationAddress = 5;
    static constexpr int firstLccAddress = 2;
    static constexpr int lastLccAddress = 4;
    // The longest idle wait for a frame; a stop wakes it at once.
    static constexpr int idleWaitMs = 100;

    // None is owned; all outlive the monitor.
    SnoopDriver(FrameReceiver &receiver, SDLCLogger &sdlcLogger, SccDevice &device);
    ~SnoopDriver() override;

    bool stop(uint32_t timeoutMs) override;

    int getLccNumber() const { return m_lccNumber; }
    int getStationAddress() const { return m_stationAddress; }
    // Frames processed since the start (benchmarks and tests).
    uint64_t getFrameCount() const { return m_frames.load(); }

    // One heard frame; public for the tests that feed frames without a line.
    void processFrame(const SDLCFrame &frame);

protected:
    int run() override;

private:
    FrameReceiver &m_receiver;
    SDLCLogger &m_sdlcLogger;
    SccDevice &m_device;
    int m_lccNumber = 0;
    int m_stationAddress = 0;
    HDLCMessageJoiner m_joiner{false};
    // Written by the monitor's thread, read by others.
    std::atomic<uint64_t> m_frames{0};
};
