#pragma once
#include "core/log/LogRetry.h"
#include "core/log/RotatingLogFile.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Lock.h"

#include <memory>
#include <string>

class NotificationSink;

// A log of the LOG folder that the operator switches on and off (the IP packet log, the HDLC frame
// log): one line per item while on, in rolling "<prefix>..." files; each switching on begins a new
// file, and the main window hears of every roll-over and of a file's first line.
//
// The lock is held for the whole of a line, its rendering included, so lines of several threads
// never interleave and a switch never lands in the middle of one. Lines that cannot be written
// wait for their file and are retried on a timer, as the traffic log's are.
class SwitchedLogFile {
public:
    static constexpr const char *notSelected = "Not selected";

    // The roll-over notice goes to the sink (none when null).
    SwitchedLogFile(const char *prefix, std::shared_ptr<NotificationSink> sink);
    ~SwitchedLogFile();

    // On: the new file's name (part 1), returned; off: "Not selected".
    std::string setEnabled(bool on);
    bool isEnabled() const;
    std::string getFileName() const;

    // Appends the line that render() makes, when the log is on.
    template <typename Render> void write(const DateTimestamp &time, Render render)
    {
        Lock lock(m_lock);
        if (m_enabled)
            writeLine(render(), time);
    }

    // "hh:mm:ss.mmm " of the time.
    static std::string timeStamp(const DateTimestamp &time);

    // Lines still waiting for their file to be written again.
    std::size_t getWaitingCount() const;
    void setRetryInterval(int intervalMs);
    // Writes what waits now; true when nothing waits any more.
    bool retryWaiting();
    // The last try, at shutdown (RotatingLogFile::finish).
    RotatingLogFile::Unwritten finish();

private:
    void writeLine(const std::string &line, const DateTimestamp &time);

    const char *m_prefix;
    mutable CriticalSection m_lock;
    bool m_enabled = false;
    RotatingLogFile m_file;
    std::shared_ptr<NotificationSink> m_sink;
    // Last, so that it ends first: its thread calls back into the file.
    LogRetry m_retry;
};
