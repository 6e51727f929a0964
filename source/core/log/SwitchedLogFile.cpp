/*
 * Joins the operator's on/off switch to one RotatingLogFile. A write renders its line under the
 * lock and hands it to the file, then turns the file's outcome into a warning, a retry timer and
 * notices for the sink. The timer's callback flushes what waits under the same lock. Switching on
 * begins part 1 of a fresh dated name. Switching off only clears the flag, so lines already
 * waiting keep their file. finish passes the shutdown attempt on to the rotating file.
 */
#include "core/log/SwitchedLogFile.h"

#include "core/log/LogFolder.h"
#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "core/settings/NotificationSink.h"
#include "platform/Trace.h"

#include <cstdio>

SwitchedLogFile::SwitchedLogFile(const char *prefix, std::shared_ptr<NotificationSink> sink)
    : m_prefix(prefix), m_sink(std::move(sink)), m_retry([this] { return !retryWaiting(); })
{
    // A name is begun even while the log is off, so the file has one from the start; switching on
    // begins another anyway.
    m_file.begin(LogFolder::datedName(m_prefix, 1));
}

SwitchedLogFile::~SwitchedLogFile()
{
    // Stops the timer in the destructor's body, so no retry runs into a file that is being torn
    // down.
    m_retry.stop();
}

std::size_t SwitchedLogFile::getWaitingCount() const
{
    Lock lock(m_lock);
    return m_file.waitingCount();
}

void SwitchedLogFile::setRetryInterval(int intervalMs)
{
    m_retry.setInterval(intervalMs);
}

bool SwitchedLogFile::retryWaiting()
{
    Lock lock(m_lock);
    if (m_file.hasWaiting()) {
        // Only a flush, with no new line; a rotation or a first text under the current name is
        // reported to the window just as writeLine reports it.
        const RotatingLogFile::Outcome outcome = m_file.flush();
        if (outcome.rotated && m_sink)
            m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
        if (outcome.begun && m_sink)
            m_sink->post(WM_LOG_WRITE_FAILED, Logger::packetLogFileKind, Logger::writeWorks);
    }
    // Read again after the flush: when the flush failed, the lines still wait and the result stays
    // false.
    return !m_file.hasWaiting();
}

RotatingLogFile::Unwritten SwitchedLogFile::finish()
{
    Lock lock(m_lock);
    return m_file.finish();
}

std::string SwitchedLogFile::setEnabled(bool on)
{
    Lock lock(m_lock);
    m_enabled = on;
    // Off leaves m_file's name and its waiting lines alone; getFileName hides the name while off.
    if (!on)
        return notSelected;
    // Each switching on starts part 1 of a new dated name; entries still waiting for the previous
    // name stay with that name.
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
    // Off gives an empty name, not the "Not selected" text that setEnabled returns.
    return m_enabled ? m_file.name() : std::string();
}

std::string SwitchedLogFile::timeStamp(const DateTimestamp &time)
{
    // The stamp is 13 characters plus the terminator, well inside 32; for example 9:05:03 and 7 ms
    // give "09:05:03.007 ".
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", time.getHour(), time.getMinute(),
                  time.getSecond(), time.getMillisecond());
    return stamp;
}

void SwitchedLogFile::writeLine(const std::string &line, const DateTimestamp &time)
{
    // Runs with m_lock held by write(), so the outcome and the notices that follow belong to this
    // line only.
    const RotatingLogFile::Outcome outcome = m_file.write(line, time);
    // A line that cannot be written waits for its file, and is tried again on the timer.
    if (!outcome.error.empty())
        platform::warn("the log file cannot be written: " + outcome.error);
    // Armed whenever anything waits, also when this line went through but older ones still wait
    // for another name.
    if (m_file.hasWaiting())
        m_retry.arm();
    if (outcome.rotated && m_sink)
        m_sink->post(WM_LOG_FILE_CHANGED, 0, 0);
    // The window names the file once it is there.
    if (outcome.begun && m_sink)
        m_sink->post(WM_LOG_WRITE_FAILED, Logger::packetLogFileKind, Logger::writeWorks);
}
