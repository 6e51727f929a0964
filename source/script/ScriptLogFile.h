#pragma once
#include "core/log/LogRetry.h"
#include "core/log/RotatingLogFile.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The file of the LOG folder that a script's log lines go to. Its name ends in the bracketed log
// number and the log extension, "(n).LOG"; once a line takes it past 2,000,000 bytes the number
// goes up by one and the next line begins the next file.
//
// Lines that cannot be written (a LOG folder that cannot be written for a while) wait in order,
// each for the file it was meant for, and reach it with the next line or on a retry timer as soon
// as it can be written again, as the traffic log's entries do. The main window hears once of a
// failure, until writing works again, and at the end learns how many lines could not be written.
//
// Its own lock guards it, so the retry's thread never waits for the interpreter.
class ScriptLogFile {
public:
    ScriptLogFile();
    ~ScriptLogFile();
    ScriptLogFile(const ScriptLogFile &) = delete;
    ScriptLogFile &operator=(const ScriptLogFile &) = delete;

    // Lines go to this file of the LOG folder from now on; its name ends in the current number
    // and extension.
    void begin(const std::string &name);
    std::string getName() const;
    int32_t getNumber() const;
    void setNumber(int32_t number);
    void setExtension(const std::string &extension);

    // Appends the line and a line end; a line that cannot be written waits for the file. The time
    // is what the file is told, should lines of that time be lost.
    void write(const std::string &line, const DateTimestamp &time);

    // Which file the last failed write was for and why; empty before any.
    std::string getWriteErrorText() const;
    std::size_t getWaitingCount() const;
    void setRetryInterval(int intervalMs);
    // Writes what waits now; true when nothing waits any more.
    bool retryWaiting();
    // The last try, at shutdown (RotatingLogFile::finish).
    RotatingLogFile::Unwritten finish();

private:
    std::string nextName(const std::string &name, int &number) const;
    void noteOutcome(const RotatingLogFile::Outcome &outcome);

    mutable CriticalSection m_lock;
    RotatingLogFile m_file;
    std::string m_extension = "LOG";
    bool m_failed = false;
    std::string m_writeError;
    // Last, so that it ends first: its thread calls back into the file.
    LogRetry m_retry;
};
