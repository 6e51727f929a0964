#include "comms/hdlc/SDLCLogger.h"

#include "comms/hdlc/SDLCFrame.h"
#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"
#include "core/settings/NotificationSink.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"

#include <cstdio>

SDLCLogger::SDLCLogger(std::shared_ptr<NotificationSink> sink) : m_sink(std::move(sink))
{
    m_file.begin(LogFolder::datedName(filePrefix, 1));
}

SDLCLogger::~SDLCLogger() = default;

std::string SDLCLogger::setEnabled(bool on)
{
    Lock lock(m_lock);
    m_enabled = on;
    if (!on)
        return notSelected;
    m_file.begin(LogFolder::datedName(filePrefix, 1));
    return m_file.name();
}

bool SDLCLogger::isEnabled() const
{
    Lock lock(m_lock);
    return m_enabled;
}

std::string SDLCLogger::getFileName() const
{
    Lock lock(m_lock);
    return m_enabled ? m_file.name() : std::string();
}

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
    Lock lock(m_lock);
    if (!m_enabled)
        return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d %s ", timestamp.getHour(), timestamp.getMinute(),
                  timestamp.getSecond(), timestamp.getMillisecond(), direction);
    const RotatingLogFile::Outcome outcome = m_file.write(stamp + frame.toText("") + "\n", timestamp);
    // A line that cannot be written waits in the file for the next one.
    if (!outcome.written)
        platform::trace(outcome.error);
    if (outcome.rotated && m_sink)
        m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
}
