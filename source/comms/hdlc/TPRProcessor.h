#pragma once
#include "comms/hdlc/HDLCMessageJoiner.h"

#include <cstdint>

class FrameReceiver;
class SDLCFrame;
class SDLCLogger;

// Looks at every frame of LCC-mode polling: lights the transmit or receive lamp, writes the frame
// to the HDLC frame log, counts the HDLC messages per station and CI, joins multi-frame replies and
// hands every whole message to the frame receiver, which logs it and gives it to the site model's
// LCC. It sends nothing.
//
// Runs on the polling driver's thread, one call at a time; no lock of its own.
class TPRProcessor {
public:
    // Neither is owned; both outlive the processor.
    TPRProcessor(FrameReceiver &receiver, SDLCLogger &sdlcLogger);
    virtual ~TPRProcessor() = default;
    TPRProcessor(const TPRProcessor &) = delete;
    TPRProcessor &operator=(const TPRProcessor &) = delete;

    void setLccNumber(int number) { m_lccNumber = number; }
    int getLccNumber() const { return m_lccNumber; }

    // The station's address is not used: every address is taken from the frame.
    void onFrameSent(uint8_t address, const SDLCFrame &frame);
    void onFrameReceived(uint8_t address, const SDLCFrame &frame);

    std::size_t heldBytes() const { return m_joiner.heldBytes(); }

private:
    FrameReceiver &m_receiver;
    SDLCLogger &m_sdlcLogger;
    HDLCMessageJoiner m_joiner{true};
    int m_lccNumber = 0;
};
