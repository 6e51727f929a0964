#include "script/ScriptLogFile.h"

#include "core/log/Logger.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"
#include "platform/Trace.h"

namespace {

std::string bracketedNumber(int number, const std::string &extension)
{
    // Appended piece by piece: GCC 12 at -O2 takes "(" + string for an overlapping copy
    // (-Wrestrict), which two separate strings cannot be.
    std::string text = "(";
    text.append(std::to_string(number)).append(").").append(extension);
    return text;
}

} // namespace

ScriptLogFile::ScriptLogFile()
    : m_file(RotatingLogFile::defaultMaxWaiting,
             [this](const std::string &name, int &number) { return nextName(name, number); }),
      m_retry([this] { return !retryWaiting(); })
{
    m_file.begin(std::string());
}

ScriptLogFile::~ScriptLogFile()
{
    m_retry.stop();
}

std::string ScriptLogFile::nextName(const std::string &name, int &number) const
{
    // The name is cut where the bracketed number and extension first appear in it; when it holds
    // none (the extension changed since it was named) the next number goes after the whole name.
    std::string next = name;
    const std::size_t at = next.find(bracketedNumber(number, m_extension));
    if (at != std::string::npos)
        next.erase(at);
    ++number;
    return next + bracketedNumber(number, m_extension);
}

void ScriptLogFile::begin(const std::string &name)
{
    Lock lock(m_lock);
    m_file.begin(name, m_file.part());
}

std::string ScriptLogFile::getName() const
{
    Lock lock(m_lock);
    return m_file.name();
}

int32_t ScriptLogFile::getNumber() const
{
    Lock lock(m_lock);
    return m_file.part();
}

void ScriptLogFile::setNumber(int32_t number)
{
    Lock lock(m_lock);
    m_file.begin(m_file.name(), number);
}

void ScriptLogFile::setExtension(const std::string &extension)
{
    Lock lock(m_lock);
    m_extension = extension;
}

void ScriptLogFile::write(const std::string &line, const DateTimestamp &time)
{
    Lock lock(m_lock);
    noteOutcome(m_file.write(line + "\n", time));
}

void ScriptLogFile::noteOutcome(const RotatingLogFile::Outcome &outcome)
{
    // The main window hears once of a failure, and again once what waited has been written.
    if (!outcome.error.empty() && !m_failed) {
        m_failed = true;
        m_writeError = outcome.error;
        platform::warn("the script log cannot be written: " + outcome.error);
        if (const auto sink = Signaller::getSink())
            sink->post(WM_LOG_WRITE_FAILED, Logger::scriptLogFileKind, Logger::writeFailed);
    }
    if (m_file.hasWaiting()) {
        m_retry.arm();
    } else if (m_failed) {
        m_failed = false;
        if (const auto sink = Signaller::getSink())
            sink->post(WM_LOG_WRITE_FAILED, Logger::scriptLogFileKind, Logger::writeWorks);
    }
}

std::string ScriptLogFile::getWriteErrorText() const
{
    Lock lock(m_lock);
    return m_writeError;
}

std::size_t ScriptLogFile::getWaitingCount() const
{
    Lock lock(m_lock);
    return m_file.waitingCount();
}

void ScriptLogFile::setRetryInterval(int intervalMs)
{
    m_retry.setInterval(intervalMs);
}

bool ScriptLogFile::retryWaiting()
{
    Lock lock(m_lock);
    if (m_file.hasWaiting())
        noteOutcome(m_file.flush());
    return !m_file.hasWaiting();
}

RotatingLogFile::Unwritten ScriptLogFile::finish()
{
    Lock lock(m_lock);
    m_failed = false;
    return m_file.finish();
}
