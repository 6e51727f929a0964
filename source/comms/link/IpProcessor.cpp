/*
 * Funnels every IP request, broadcast and received message through one lock so that its steps stay
 * together. Each one lights the sent or received lamp through the Signaller and is handed to the
 * frame receiver tagged with its address. While the packet log is on, it is also logged as a
 * rebuilt wire frame. Broadcasts and requests share the private sent path and differ only in
 * whether the message becomes the last request. Connection-state and not-responding calls go
 * straight to the receiver without the lock.
 */
#include "comms/link/IpProcessor.h"

#include "comms/link/FrameReceiver.h"
#include "comms/link/IPPacketLogger.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"

IpProcessor::IpProcessor(FrameReceiver *receiver, IPPacketLogger *packetLogger)
    : m_receiver(receiver), m_packetLogger(packetLogger)
{
}

IpProcessor::~IpProcessor() = default;

// Wraps the plain message with the converter's default headers into a fresh frame. The converter
// is a member, and both callers hold m_lock while they use it.
DataPacket IpProcessor::wireFrame(const DataPacket &message)
{
    DataPacket frame;
    m_converter.wrapMessage(IpMsgConverter::defaultHeader1, IpMsgConverter::defaultHeader2, message, frame,
                            false);
    return frame;
}

void IpProcessor::sent(const std::string &address, const DataPacket &message, bool request)
{
    // An empty message is not signalled, handed on or logged.
    if (message.getLength() == 0)
        return;
    Lock lock(m_lock);
    Signaller::getInstance()->signalPacketSent();
    // Only requests replace what getLastRequest returns; a broadcast leaves the last request as it
    // was.
    if (request)
        m_lastRequest = message;
    SentFrame sent;
    sent.packet = message;
    sent.link = ltIP;
    sent.request = request;
    if (m_receiver)
        m_receiver->ipFrameSent(sent, IpOrigin{address, false, false});
    if (m_packetLogger && m_packetLogger->isEnabled())
        m_packetLogger->logTransmitted(wireFrame(message), address, sent.timestamp);
}

void IpProcessor::processBroadcast(const std::string &address, const DataPacket &message)
{
    sent(address, message, false);
}

void IpProcessor::processRequest(const std::string &address, const DataPacket &message)
{
    sent(address, message, true);
}

bool IpProcessor::processReceived(const std::string &address, const DataPacket &message, bool badData,
                                  bool incomplete)
{
    if (message.getLength() == 0)
        return false;
    Lock lock(m_lock);
    Signaller::getInstance()->signalPacketReceived();
    ReceivedFrame received;
    received.packet = message;
    received.link = ltIP;
    const IpOrigin origin{address, badData, incomplete};
    // Without a receiver, a message counts as valid only when it was neither bad data nor cut off.
    const bool valid = m_receiver ? m_receiver->ipFrameReceived(received, origin) : !badData && !incomplete;
    // The packet log shows the frame rebuilt from the plain message: bytes that could not be
    // unwrapped are shown as they came. The frame is only rebuilt while the log is on.
    if (m_packetLogger && m_packetLogger->isEnabled())
        m_packetLogger->logReceived(badData || incomplete ? message : wireFrame(message), address,
                                    received.timestamp);
    return valid;
}

void IpProcessor::processConnectionState(const std::string &address, bool connected)
{
    if (m_receiver)
        m_receiver->ipStationConnected(address, connected);
}

void IpProcessor::processNotResponding(const std::string &address)
{
    if (m_receiver)
        m_receiver->ipStationNotResponding(address);
}

DataPacket IpProcessor::getLastRequest()
{
    Lock lock(m_lock);
    return m_lastRequest;
}
