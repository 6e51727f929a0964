#pragma once
#include "core/base/ByteSequence.h"
#include "core/base/DataPacket.h"
#include "core/log/LineErrors.h"
#include "core/log/LinkType.h"
#include "core/threads/DateTimestamp.h"

#include <string>

// A frame a link has put on the line.
struct SentFrame {
    DataPacket packet;
    LinkType link = ltRS485;
    DateTimestamp timestamp;
    // A request of the link's manager (not one of the driver's own broadcasts): the serial site
    // model is made for it when it does not exist yet, so that the answer finds it.
    bool request = false;
};

// A frame a link has taken off the line, good or bad.
struct ReceivedFrame {
    DataPacket packet;
    LinkType link = ltRS485;
    DateTimestamp timestamp;
    LineErrors errors;
    // The line reported a fault of any kind (an overrun too): the frame is not handed on.
    bool lineError = false;
    // The frame answers the request the link was waiting for, on the given attempt row.
    bool reply = false;
    int attemptRow = 0;
    // The link only listens (five-byte monitor): a frame that answers nothing is not counted by
    // its message.
    bool listenOnly = false;
};

// What an IP link adds to a frame: the device's address-and-port text (the multicast group's for a
// UDP broadcast), and for received bytes whether they could not be read as a frame at all (bad
// data) or ended before their frame did (incomplete).
struct IpOrigin {
    std::string station;
    bool badData = false;
    bool incomplete = false;
};

// Where the links hand every frame they send and receive: one object counts it, gives it to the
// site model and logs it with what is known of its device. The links know nothing of the site
// model, the devices or the log; they only move bytes and match replies.
//
// Called on the link's own thread, with none of the link's locks held.
class FrameReceiver {
public:
    virtual ~FrameReceiver() = default;

    virtual void frameSent(const SentFrame &frame) = 0;
    virtual void frameReceived(const ReceivedFrame &frame) = 0;

    // The serial line's site is made where it is missing: LCC 0, and with the transponder its
    // transponder 0, both named as unknown (the replayer asks for it before every record, so that
    // a recording without requests still reaches the devices' message tables).
    virtual void makeSerialSite(bool withTransponder) { (void)withTransponder; }

    // The IP links' frames, by device name. A received frame's result says whether it passed the
    // receiver's checks: one that did not is never taken as a reply.
    virtual void ipFrameSent(const SentFrame &frame, const IpOrigin &origin)
    {
        (void)frame;
        (void)origin;
    }
    virtual bool ipFrameReceived(const ReceivedFrame &frame, const IpOrigin &origin)
    {
        (void)frame;
        return !origin.badData && !origin.incomplete;
    }
    // The connection to an IP device went up or down; a device stopped answering.
    virtual void ipStationConnected(const std::string &station, bool connected)
    {
        (void)station;
        (void)connected;
    }
    virtual void ipStationNotResponding(const std::string &station) { (void)station; }

    // Whole HDLC messages of the transponder link ([transponder, LCC, CI, data]) for the LCC with
    // that number: one the tester sends (lccNumber negative: not given to the site model, as the
    // periodic broadcasts), and one joined from received frames (toSite false for the bytes of a
    // frame that carries no message code, which are only logged).
    virtual void hdlcMessageSent(const ByteSequence &message, int lccNumber, const DateTimestamp &timestamp)
    {
        (void)message;
        (void)lccNumber;
        (void)timestamp;
    }
    virtual void hdlcMessageReceived(const ByteSequence &message, int lccNumber, bool toSite,
                                     const DateTimestamp &timestamp)
    {
        (void)message;
        (void)lccNumber;
        (void)toSite;
        (void)timestamp;
    }
};
