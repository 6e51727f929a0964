#include "comms/hdlc/SDLCLogger.h"

#include "comms/hdlc/SDLCFrame.h"

SDLCLogger::SDLCLogger(std::shared_ptr<NotificationSink> sink) : m_file(filePrefix, std::move(sink)) {}

SDLCLogger::~SDLCLogger() = default;

void SDLCLogger::logTransmitted(const SDLCFrame &frame, const DateTimestamp &timestamp)
{
    logFrame(frame, timestamp, "TX");
}

void SDLCLogger::logReceived(const SDLCFrame &frame, const DateTimestamp &timestamp)
{
    logFrame(frame, timestamp, "RX");
}

void SDLCLogger::logFrame(const SDLCFrame &frame, const DateTimestamp &timestamp, const char *direction)
{
    m_file.write(timestamp, [&] {
        return SwitchedLogFile::timeStamp(timestamp) + direction + " " + frame.toText("") + "\n";
    });
}
