/*
 * Taps each frame the LCC-mode polling driver sends or receives. Frames in both directions light
 * their lamp and go to the frame log, and I-frames with a CI are counted in the statistics. Only
 * received I-frames are passed to the joiner, which builds whole messages for the frame receiver.
 */
#include "comms/hdlc/TPRProcessor.h"

#include "comms/hdlc/SDLCFrame.h"
#include "comms/hdlc/SDLCLogger.h"
#include "core/settings/Signaller.h"
#include "core/threads/DateTimestamp.h"
#include "statistics/HDLCStatistics.h"

TPRProcessor::TPRProcessor(FrameReceiver &receiver, SDLCLogger &sdlcLogger)
    : m_receiver(receiver), m_sdlcLogger(sdlcLogger)
{
}

void TPRProcessor::onFrameSent(uint8_t address, const SDLCFrame &frame)
{
    (void)address;
    // An empty frame produces no lamp, log entry or count.
    if (frame.isEmpty())
        return;
    const DateTimestamp now;
    Signaller::getInstance()->signalPacketSent();
    m_sdlcLogger.logTransmitted(frame, now);
    if (frame.isInformation() && frame.hasCI())
        HDLCStatistics::getInstance()->incrementMessage(frame.getDestination(), frame.getCI());
}

void TPRProcessor::onFrameReceived(uint8_t address, const SDLCFrame &frame)
{
    (void)address;
    if (frame.isEmpty())
        return;
    const DateTimestamp now;
    Signaller::getInstance()->signalPacketReceived();
    m_sdlcLogger.logReceived(frame, now);
    if (!frame.isInformation())
        return;
    // A frame too short for its CI is not counted by one; the joiner hands its bytes on as they are.
    if (frame.hasCI())
        HDLCStatistics::getInstance()->incrementMessage(frame.getSource(), frame.getCI());
    uint8_t station = 0;
    frame.getAddress(station);
    // Only the low byte of the LCC number is passed on: 258 becomes 2.
    m_joiner.handOn(frame, station, m_lccNumber & 0xFF, m_receiver, now);
}
