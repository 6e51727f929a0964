// Arbitrary frames off a synchronous line, through the SDLC frame checks and the HDLC message
// layer: each frame is parsed and read through every accessor and its text, information frames are
// joined into whole messages per station and kind, and every whole message is decoded and put into
// the log's words. Nothing may read outside a frame or a message, and the joiner's held parts stay
// within their bound.
//
// Input: records of [flags][length][bytes]. flags bit 0: the frame carries its FCS; bit 1: the
// joiner of the monitor (both directions) rather than the processor's (replies only); bits 2-4: the
// station the frame is taken for.
#include "comms/codec/HDLCDecoder.h"
#include "comms/codec/HDLCSiteLookup.h"
#include "comms/codec/HDLCTextDecoder.h"
#include "comms/hdlc/HDLCMessageJoiner.h"
#include "comms/hdlc/SDLCFrame.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A site that holds a transponder at every even LCC, with an EMI, an EMS or nothing at each
// address by its value, so the text reads per-device bytes of every kind.
class AnySite : public HDLCSiteLookup {
public:
    bool hasTransponder(uint8_t lcc, uint8_t) const override { return lcc % 2 == 0; }
    Device findDevice(uint8_t, uint8_t, uint8_t address) const override
    {
        static const int kinds[] = {noKind, emiKind, emsKind};
        return Device{"M1/" + std::to_string(address), kinds[address % 3]};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HDLCMessageJoiner processor(true);
    HDLCMessageJoiner monitor(false);
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const ByteSequence bytes(data + at + 2, data + at + 2 + length);
        at += 2 + length;

        const SDLCFrame frame(bytes, (flags & 1) != 0);
        uint8_t address = 0;
        frame.getAddress(address);
        (void)frame.getDestination();
        (void)frame.getSource();
        (void)frame.getCI();
        (void)frame.isForStation();
        (void)frame.hasCI();
        (void)frame.isSequenceValid(frame.getNs(), frame.getNr());
        ByteSequence messageData;
        frame.getMessageData(messageData);
        check(messageData.size() <= bytes.size());
        (void)frame.toText("Rx ");

        HDLCMessageJoiner &joiner = (flags & 2) ? monitor : processor;
        ByteSequence message;
        const auto outcome = joiner.take(frame, static_cast<uint8_t>((flags >> 2) & 7), flags >> 5, message);
        if (outcome == HDLCMessageJoiner::Outcome::none)
            continue;
        check(message.size() <= HDLCMessageJoiner::maxMessageBytes);
        const HDLCDecoder decoder(message);
        static const AnySite site;
        (void)HDLCTextDecoder(&decoder, nullptr).getText();
        (void)HDLCTextDecoder(&decoder, &site).getText();
    }
    return 0;
}
