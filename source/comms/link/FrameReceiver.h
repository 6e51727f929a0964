#pragma once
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
};
