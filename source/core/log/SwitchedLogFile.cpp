#include "core/log/SwitchedLogFile.h"

#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"
#include "core/settings/NotificationSink.h"
#include "platform/Trace.h"

#include <cstdio>

SwitchedLogFile::SwitchedLogFile(const char *prefix, std::shared_ptr<NotificationSink> sink)
    : m_prefix(prefix), m_sink(std::move(sink))
{
    m_file.begin(LogFolder::datedName(m_prefix, 1));
}

std::string SwitchedLogFile::setEnabled(bool on)
{
    Lock lock(m_lock);
    m_enabled = on;
    if (!on)
        return notSelected;
    m_file.begin(LogFolder::datedName(m_prefix, 1));
    return m_file.name();
}

bool SwitchedLogFile::isEnabled() const
{
    Lock lock(m_lock);
    return m_enabled;
}

std::string SwitchedLogFile::getFileName() const
{
    Lock lock(m_lock);
    return m_enabled ? m_file.name() : std::string();
}

std::string SwitchedLogFile::timeStamp(const DateTimestamp &time)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", time.getHour(), time.getMinute(),
                  time.getSecond(), time.getMillisecond());
    return stamp;
}

void SwitchedLogFile::writeLine(const std::string &line, const DateTimestamp &time)
{
    const RotatingLogFile::Outcome outcome = m_file.write(line, time);
    // A line that cannot be written waits in the file for the next one.
    if (!outcome.written)
        platform::trace(outcome.error);
    if (outcome.rotated && m_sink)
        m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
}
