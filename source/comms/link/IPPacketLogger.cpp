#include "comms/link/IPPacketLogger.h"

#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"
#include "core/settings/NotificationSink.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"

#include <cstdio>

IPPacketLogger::IPPacketLogger(std::shared_ptr<NotificationSink> sink)
    : m_fileName(LogFolder::datedName(filePrefix, 1)), m_sink(std::move(sink))
{
}

IPPacketLogger::~IPPacketLogger() = default;

std::string IPPacketLogger::setEnabled(bool enabled)
{
    Lock lock(m_lock);
    m_enabled = enabled;
    m_fileName.clear();
    if (!enabled)
        return notSelected;
    m_part = 1;
    m_fileName = LogFolder::datedName(filePrefix, m_part);
    return m_fileName;
}

bool IPPacketLogger::isEnabled() const
{
    Lock lock(m_lock);
    return m_enabled;
}

std::string IPPacketLogger::getFileName() const
{
    Lock lock(m_lock);
    return m_fileName;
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
    std::string error;
    const long long size = LogFolder::append(m_fileName, line, error);
    if (size < 0) {
        // The line is lost; the packet log has no notice of its own.
        platform::trace(error);
        return;
    }
    // The line that crossed the limit stays in the old part; the next one begins the new part.
    if (size > LogFolder::rotationSize) {
        m_fileName = LogFolder::nextPartName(m_fileName, m_part);
        if (m_sink)
            m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
    }
}
