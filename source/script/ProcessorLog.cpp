// The script log: LOG, LOGFILE, SHOWLOG, PRINTLOG and the one operation through which every log
// line and report is written.
#include "script/Processor.h"

#include "core/log/LogFolder.h"
#include "core/settings/Signaller.h"
#include "script/PlainFileName.h"
#include "script/RuntimeException.h"
#include "script/ScriptError.h"

#include <cstdio>

namespace {

// Script texts name files in the LOG folder only: nothing that could climb out of it.
void requirePlainLogName(const std::string &name)
{
    if (!isPlainFileName(name))
        throw RuntimeException(formatScriptError(ScriptError::InvalidLogFileName, name.c_str()));
}

std::string inLogFolder(const std::string &name)
{
    return name.empty() ? std::string() : LogFolder::path() + "/" + name;
}

// The file SHOWLOG and PRINTLOG name: the current log without a literal, else that file of the
// LOG folder.
std::string requestedLogFile(Processor &processor, const std::string &fileLiteral)
{
    if (fileLiteral.empty())
        return processor.getCurrentLogFile();
    const std::string name = processor.expandText(fileLiteral);
    requirePlainLogName(name);
    return inLogFolder(name);
}

} // namespace

void Processor::setLocalClock(std::function<SystemTime()> clock)
{
    Lock lock(m_lock);
    m_localClock = std::move(clock);
}

SystemTime Processor::localNow()
{
    Lock lock(m_lock);
    return m_localClock ? m_localClock() : DateTimestamp::localNow();
}

void Processor::writeLogLine(const std::string &text)
{
    Lock lock(m_lock);
    if (!m_logFileChosen)
        openLogFile();
    // The line that crosses the size limit stays in its file; the next one begins the next number.
    m_scriptLog.write(text, DateTimestamp(localNow()));
}

std::string Processor::getLogWriteErrorText()
{
    return m_scriptLog.getWriteErrorText();
}

std::size_t Processor::getLogWaitingCount()
{
    return m_scriptLog.getWaitingCount();
}

void Processor::setLogRetryInterval(int intervalMs)
{
    m_scriptLog.setRetryInterval(intervalMs);
}

RotatingLogFile::Unwritten Processor::finishLog()
{
    return m_scriptLog.finish();
}

void Processor::openLogFile()
{
    Lock lock(m_lock);
    const SystemTime now = localNow();
    char name[96];
    std::snprintf(name, sizeof name, "TSR_%04d_%02d_%02d_%02d_%02d_%02d(%d).LOG", now.year, now.month,
                  now.day, now.hour, now.minute, now.second, m_scriptLog.getNumber());
    m_scriptLog.begin(name);
    m_logFileChosen = true;
}

void Processor::resetLogFileIndex()
{
    Lock lock(m_lock);
    m_logFileChosen = false;
}

void Processor::setLogFile(const std::string &fileName)
{
    requirePlainLogName(fileName);
    Lock lock(m_lock);
    m_scriptLog.begin(fileName);
    m_logFileChosen = true;
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::setLogExtension(const std::string &extension)
{
    Lock lock(m_lock);
    m_scriptLog.setExtension(extension);
}

void Processor::log(const std::string &literal)
{
    Lock lock(m_lock);
    writeLogLine(expandText(literal));
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::showLog(const std::string &fileLiteral)
{
    Lock lock(m_lock);
    m_requestedLogFile = requestedLogFile(*this, fileLiteral);
    Signaller::getInstance()->requestShowLog();
    setStateNoLock(ProcessorState::LineDone);
}

void Processor::printLog(const std::string &fileLiteral)
{
    {
        Lock lock(m_lock);
        m_requestedLogFile = requestedLogFile(*this, fileLiteral);
    }
    // Sent: the main window reads the requested file through the lock, so none is held here.
    Signaller::getInstance()->requestPrintLog();
    setState(ProcessorState::LineDone);
}

int32_t Processor::getLogFileNumber()
{
    Lock lock(m_lock);
    return m_scriptLog.getNumber();
}

std::string Processor::getRequestedLogFile()
{
    Lock lock(m_lock);
    return m_requestedLogFile;
}

std::string Processor::getCurrentLogFile()
{
    Lock lock(m_lock);
    return inLogFolder(m_scriptLog.getName());
}
