/*
 * Runs the passive monitor's thread. Each frame the device has heard goes to processFrame, which
 * logs and counts it; from I-frames it learns the station and LCC addresses and passes the frame
 * to the joiner. stop sets the stop flag and interrupts the device before waiting for the thread,
 * so a thread parked in waitForFrame sees the flag without sitting out its idle wait.
 */
#include "comms/hdlc/SnoopDriver.h"

#include "comms/hdlc/SDLCFrame.h"
#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "core/settings/Signaller.h"
#include "core/threads/DateTimestamp.h"
#include "statistics/HDLCStatistics.h"

SnoopDriver::SnoopDriver(FrameReceiver &receiver, SDLCLogger &sdlcLogger, SccDevice &device)
    : m_receiver(receiver), m_sdlcLogger(sdlcLogger), m_device(device)
{
}

SnoopDriver::~SnoopDriver()
{
    // Called here so the thread is told to stop before the joiner and counters it uses are
    // destroyed.
    stopAndWait();
}

bool SnoopDriver::stop(uint32_t timeoutMs)
{
    requestStop();
    // Without the interrupt, a thread inside waitForFrame would notice the stop only after up to
    // idleWaitMs (100 ms).
    m_device.interrupt();
    return Active::stop(timeoutMs);
}

int SnoopDriver::run()
{
    SDLCFrame frame;
    while (!isStopRequested()) {
        // The frame object is reused on every pass; clearing it keeps bytes of the previous frame
        // out of the next read.
        frame.clear();
        if (m_device.receiveFramePassive(frame)) {
            processFrame(frame);
            continue;
        }
        // Nothing waiting (or a frame that failed, already counted): wait for the line, not a spin.
        m_device.waitForFrame(idleWaitMs);
    }
    return 0;
}

void SnoopDriver::processFrame(const SDLCFrame &frame)
{
    const DateTimestamp now;
    ++m_frames;
    Signaller::getInstance()->signalPacketReceived();
    m_sdlcLogger.logReceived(frame, now);
    if (!frame.isInformation())
        return;
    const bool toStation = frame.isForStation();
    // Suppose isForStation is true, with source 3 and destination 7: the station becomes 7, and
    // since 7 >= 5 the LCC number below becomes 3.
    m_stationAddress = toStation ? frame.getDestination() : frame.getSource();
    // The other end is taken as the LCC only when the station is an outstation and the other
    // address lies in 2..4; otherwise the last learned LCC number is kept.
    if (m_stationAddress >= firstOutstationAddress) {
        const int other = toStation ? frame.getSource() : frame.getDestination();
        if (other >= firstLccAddress && other <= lastLccAddress)
            m_lccNumber = other;
    }
    if (frame.hasCI())
        HDLCStatistics::getInstance()->incrementMessage(static_cast<uint8_t>(m_stationAddress),
                                                        frame.getCI());
    // The station and LCC passed on are the last learned values; a non-I-frame returns early and
    // never changes them.
    m_joiner.handOn(frame, static_cast<uint8_t>(m_stationAddress), m_lccNumber, m_receiver, now);
}
