#include "core/log/RotatingLogFile.h"

#include "core/log/LogFolder.h"

#include <cstdio>

RotatingLogFile::RotatingLogFile(std::size_t maxWaiting) : m_maxWaiting(maxWaiting) {}

void RotatingLogFile::begin(const std::string &name)
{
    m_name = name;
    m_part = 1;
}

std::string RotatingLogFile::lostLine(long long count, const DateTimestamp &first, const DateTimestamp &last)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  " %lld entries could not be written and are lost, from %02d:%02d:%02d.%03d to "
                  "%02d:%02d:%02d.%03d\n",
                  count, first.getHour(), first.getMinute(), first.getSecond(), first.getMillisecond(),
                  last.getHour(), last.getMinute(), last.getSecond(), last.getMillisecond());
    return line;
}

RotatingLogFile::Outcome RotatingLogFile::write(const std::string &text, const DateTimestamp &time)
{
    Outcome outcome;
    long long size = -1;
    if (m_waiting.empty() && m_lost == 0) {
        size = LogFolder::append(m_name, text, outcome.error);
    } else {
        // What waits goes first, in the same append, so it reaches the file whole or not at all;
        // the lost line and the entry are only lent to the list for the call.
        const std::size_t waiting = m_waiting.size();
        if (m_lost > 0)
            m_waiting.push_back(lostLine(m_lost, m_firstLost, m_lastLost));
        m_waiting.push_back(text);
        size = LogFolder::append(m_name, m_waiting, outcome.error);
        m_waiting.resize(waiting);
    }
    if (size < 0) {
        keep(text, time);
        return outcome;
    }
    m_waiting.clear();
    m_lost = 0;
    outcome.written = true;
    // The entry that crossed the limit stays in the old part; the next one begins the new part.
    if (size > LogFolder::rotationSize) {
        m_name = LogFolder::nextPartName(m_name, m_part);
        outcome.rotated = true;
    }
    return outcome;
}

void RotatingLogFile::keep(const std::string &text, const DateTimestamp &time)
{
    // Once anything is lost, later entries are lost too, so that the file never holds an entry
    // after a gap that the lost line would place before it.
    if (m_lost == 0 && m_waiting.size() < m_maxWaiting) {
        m_waiting.push_back(text);
        return;
    }
    if (m_lost == 0)
        m_firstLost = time;
    m_lastLost = time;
    ++m_lost;
}
