#include "comms/link/IPPacketLogger.h"

IPPacketLogger::IPPacketLogger(std::shared_ptr<NotificationSink> sink) : m_file(filePrefix, std::move(sink))
{
}

IPPacketLogger::~IPPacketLogger() = default;

void IPPacketLogger::logTransmitted(const DataPacket &frame, const std::string &address,
                                    const DateTimestamp &time)
{
    writeLine(frame, address, time, "TX");
}

void IPPacketLogger::logReceived(const DataPacket &frame, const std::string &address,
                                 const DateTimestamp &time)
{
    writeLine(frame, address, time, "RX");
}

void IPPacketLogger::writeLine(const DataPacket &frame, const std::string &address, const DateTimestamp &time,
                               const char *direction)
{
    m_file.write(time, [&] {
        return SwitchedLogFile::timeStamp(time) + address + " " + direction + " " + frame.toHexText() + "\n";
    });
}
