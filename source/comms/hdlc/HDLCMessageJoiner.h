#pragma once
#include "core/base/ByteSequence.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

class DateTimestamp;
class FrameReceiver;
class SDLCFrame;

// Joins the information frames of the transponder link into whole HDLC messages, for the
// transponder message processor and the passive monitor alike. Each received I-frame is looked up
// by its CI: an incomplete code appends its data, a complete code finishes the message (header
// [transponder, LCC, CI] in front), a MESSAGE REJECT discards what the station had begun, and a CI
// that is no message at all is handed on as the frame's own bytes.
//
// Parts are held per station and per message kind, so a lost final part of one message never
// prefixes the next message of another station or kind; a message that grows past the largest
// one the link can carry is dropped. One thread uses a joiner.
class HDLCMessageJoiner {
public:
    enum class Outcome {
        none,      // nothing to hand on (a part held, a code only counted, a message dropped)
        completed, // message holds a whole HDLC message
        raw,       // message holds the frame's own bytes: a CI outside the table
    };

    // The largest message handed on: header, the longest site data and its CRC.
    static const std::size_t maxMessageBytes;

    // repliesOnly: the tester is the primary, so codes only the primary sends are counted by the
    // caller and not joined.
    explicit HDLCMessageJoiner(bool repliesOnly);

    Outcome take(const SDLCFrame &frame, uint8_t station, int lccNumber, ByteSequence &message);
    // take, then a whole message (or the raw frame) to the receiver.
    void handOn(const SDLCFrame &frame, uint8_t station, int lccNumber, FrameReceiver &receiver,
                const DateTimestamp &timestamp);
    // Bytes held in unfinished messages.
    std::size_t heldBytes() const;
    void clear() { m_parts.clear(); }

private:
    void discardStation(uint8_t station);

    bool m_repliesOnly;
    std::map<std::pair<uint8_t, uint8_t>, ByteSequence> m_parts;
};
