#include "comms/link/IPPacketLogger.h"

#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"
#include "core/settings/NotificationSink.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"

#include <cstdio>

IPPacketLogger::IPPacketLogger(std::shared_ptr<NotificationSink> sink) : m_sink(std::move(sink))
{
    m_file.begin(LogFolder::datedName(filePrefix, 1));
}

IPPacketLogger::~IPPacketLogger() = default;

std::string IPPacketLogger::setEnabled(bool enabled)
{
    Lock lock(m_lock);
    m_enabled = enabled;
    if (!enabled)
        return notSelected;
    m_file.begin(LogFolder::datedName(filePrefix, 1));
    return m_file.name();
}

bool IPPacketLogger::isEnabled() const
{
    Lock lock(m_lock);
    return m_enabled;
}

std::string IPPacketLogger::getFileName() const
{
    Lock lock(m_lock);
    return m_enabled ? m_file.name() : std::string();
}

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
    Lock lock(m_lock);
    if (!m_enabled)
        return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", time.getHour(), time.getMinute(),
                  time.getSecond(), time.getMillisecond());
    const std::string line = stamp + address + " " + direction + " " + frame.toHexText() + "\n";
    const RotatingLogFile::Outcome outcome = m_file.write(line, time);
    // A line that cannot be written waits for the next one; the packet log has no notice of its own.
    if (!outcome.written)
        platform::trace(outcome.error);
    if (outcome.rotated && m_sink)
        m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
}
