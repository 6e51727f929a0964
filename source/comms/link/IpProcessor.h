#pragma once
#include "comms/codec/IpMsgConverter.h"
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"

#include <string>

class FrameReceiver;
class IPPacketLogger;

// Where every IP message is accounted for once: each request, broadcast and received message of the
// IP side lights its lamp, goes to the IP packet log as the Halvern frame, and is handed to the
// frame receiver, which counts it, gives it to the site model by the device's name and logs it.
//
// Called from the station threads, the threads that send through the stations and the broadcaster;
// calls are serialised by the processor's lock so that one message's steps stay together.
class IpProcessor {
public:
    // Neither is owned; either may be null.
    IpProcessor(FrameReceiver *receiver, IPPacketLogger *packetLogger);
    virtual ~IpProcessor();
    IpProcessor(const IpProcessor &) = delete;
    IpProcessor &operator=(const IpProcessor &) = delete;

    // A broadcast was sent (to the multicast group's text, or on the connection of that address).
    void processBroadcast(const std::string &address, const DataPacket &message);
    // A request was queued on the connection of that address.
    void processRequest(const std::string &address, const DataPacket &message);
    // A message arrived; true when it passed the receiver's checks. The raw bytes of a frame that
    // could not be unwrapped come with badData; a frame cut off by the peer comes with incomplete.
    bool processReceived(const std::string &address, const DataPacket &message, bool badData,
                         bool incomplete);

    // The connection to the device of that address went up or down; the device stopped answering.
    void processConnectionState(const std::string &address, bool connected);
    void processNotResponding(const std::string &address);

    DataPacket getLastRequest();

private:
    void sent(const std::string &address, const DataPacket &message, bool request);
    // The frame as it goes on the wire, for the packet log (empty without Halvern).
    DataPacket wireFrame(const DataPacket &message);

    CriticalSection m_lock;
    DataPacket m_lastRequest;
    IpMsgConverter m_converter;
    FrameReceiver *m_receiver;
    IPPacketLogger *m_packetLogger;
};
