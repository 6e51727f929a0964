#pragma once
#include "core/base/ByteSequence.h"
#include "core/base/DataPacket.h"
#include "core/log/DeviceDescription.h"
#include "core/log/FrameDescriber.h"
#include "core/log/LineErrors.h"
#include "core/log/LinkType.h"
#include "core/log/LogEntry.h"
#include "core/log/LogEntryText.h"
#include "core/log/LogFilterFlag.h"
#include "core/log/LogRetry.h"
#include "core/log/RotatingLogFile.h"
#include "core/settings/NotificationSink.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LogDisplayer;

// The single sink of all link traffic. Every driver that sends or receives a frame calls one of
// the producer operations; the logger turns it into a LogEntry, keeps the last 2000 entries as its
// history, appends a header and a detail text for every entry to the current log file, appends a
// line for every RS485 entry to the record file while recording (the file the replayer plays back),
// and hands the entries that pass the display filters to the LogDisplayer.
//
// Producers hold the logger lock for the whole call, so entries are numbered, stored, written and
// displayed one at a time. A refresh of the display takes only the history and the filters under
// the lock and does its filtering and formatting outside it, so the drivers never wait on the GUI.
//
// Files live in the program's LOG folder, which is made when missing; when a file cannot be
// written the main window is told once (WM_LOG_WRITE_FAILED) until writing succeeds again, and the
// entries wait (bounded), each for the file it was made for; the window is told again once they
// are written, as it is when a file gets its first entry. A retry on a timer writes them as
// soon as the file can be written again, also when no further entry comes; at the end the main
// window has finish() try once more and learns what could not be written at all.
class Logger {
public:
    using EntryPtr = std::shared_ptr<const LogEntry>;

    static constexpr std::size_t maxHistory = 2000;
    // Mode codes whose log files have a name of their own; every other code gives an "OFF_" name.
    static constexpr int modeTerminal = 12;
    // wParam of WM_LOG_WRITE_FAILED.
    static constexpr int logFileKind = 0;
    static constexpr int recordFileKind = 1;
    // The script interpreter's log reports through the same message, and the IP packet and HDLC
    // logs tell when their file is begun.
    static constexpr int scriptLogFileKind = 2;
    static constexpr int packetLogFileKind = 3;
    // lParam of WM_LOG_WRITE_FAILED: the file cannot be written; or it is written, which is told
    // when what waited for it is written and when a file gets its first entry.
    static constexpr int writeFailed = 0;
    static constexpr int writeWorks = 1;

    // The displayer is not owned and may be null; posts go to the sink (none when null). The
    // describer reads every entry's frame (entries read as nothing without one).
    Logger(LogDisplayer *displayer, std::shared_ptr<NotificationSink> sink,
           std::shared_ptr<const FrameDescriber> describer);
    virtual ~Logger();

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    // Producers, called on the drivers' threads (and on the GUI thread for HDLC commands).
    void logTransmitted(LinkType link, const DeviceDescription &device, const DataPacket &packet,
                        const DateTimestamp &timestamp);
    void logReceived(LinkType link, const DeviceDescription &device, const DataPacket &packet,
                     const DateTimestamp &timestamp, LineErrors errors, bool aspectNotAsSet);
    void logIpTransmitted(const DeviceDescription &device, const DataPacket &packet,
                          const DateTimestamp &timestamp);
    void logIpReceived(const DeviceDescription &device, const DataPacket &packet,
                       const DateTimestamp &timestamp, LineErrors errors, bool aspectNotAsSet);
    void logHdlcTransmitted(const ByteSequence &rawBytes, const DateTimestamp &timestamp);
    void logHdlcReceived(const ByteSequence &rawBytes, const DateTimestamp &timestamp);
    void logHdlcInvalid(const ByteSequence &rawBytes, const DateTimestamp &timestamp);

    // Files (GUI thread).
    std::string newLogFileName(int mode);
    // On: a new record file name (part 1), returned; off: "Not selected".
    std::string setRecording(bool on);
    bool isRecording() const;
    // The name of the record file being written while recording (its current part); empty before any.
    std::string getRecordFileName() const;
    // Why the last write that failed did so (for the main window's notice); empty before any.
    std::string getWriteErrorText() const;
    // Entries logged since the logger was made.
    uint64_t getEntryCount() const;
    // Entries of either file still waiting for it to be written again.
    std::size_t getWaitingCount() const;
    // How often waiting entries are tried again (ms).
    void setRetryInterval(int intervalMs);
    // Writes what waits now; true when nothing waits any more.
    bool retryWaiting();
    // The last try, at shutdown: what waits is written if it can be, or its file told how many
    // entries it lacks; what neither could be is counted in the result.
    RotatingLogFile::Unwritten finish();

    // Display (GUI thread).
    void setDisplayer(LogDisplayer *displayer);
    LogDisplayer *getDisplayer() const;
    void clearHistory();
    void refreshDisplay();
    // The history, oldest first.
    std::vector<EntryPtr> getHistory() const;

    // Filters (GUI thread). The set-operations refresh the display; the store-operations only
    // change the value (the filter dialog refreshes once when it closes).
    void setFlagFilter(int flag, bool shown);
    void storeFlagFilter(int flag, bool shown);
    bool getFlagFilter(int flag) const;
    void setControlFieldFilter(int code, bool shown);
    void storeControlFieldFilter(int code, bool shown);
    bool getControlFieldFilter(int code) const;
    void setCiFilter(int code, bool shown);
    void storeCiFilter(int code, bool shown);
    bool getCiFilter(int code) const;
    void setAllFilters(bool shown);
    void setAddressFilter(int address);
    void setIpAddressFilter(const std::string &station);
    void clearAddressFilter();

    bool passesFilters(const LogEntry &entry) const;

    // The texts of an entry's record in the log file: its first line and what follows it.
    std::string getHeaderText(const LogEntry &entry) const;
    std::string getDetailText(const LogEntry &entry) const;

private:
    struct Filters {
        // A code without a key is hidden.
        std::map<int, bool> controlFields;
        std::map<int, bool> cis;
        std::array<bool, logFilterFlagCount> flags{};
        int address = 0;
        std::string station;
        bool addressFilterOn = false;

        bool flag(int index) const;
        bool controlField(int code) const;
        bool ci(int code) const;
    };

    static bool passes(const LogEntry &entry, const FrameReading &checks, const Filters &filters);
    static bool passesAddressFilter(const Filters &filters, int link, int address, bool toAll,
                                    const std::string &station);

    void store(const LogEntry &entry);
    // Each entry is checked once; the files and the filter share the result.
    void writeLogFile(const LogEntry &entry, const FrameReading &checks);
    void writeRecordFile(const LogEntry &entry, const FrameReading &checks);
    std::string headerText(const LogEntry &entry, const FrameReading &checks) const;
    // Appends to a rotating file; tells the main window of the first failure and of a new part.
    void writeRotating(RotatingLogFile &file, bool &failed, int kind, const std::string &text,
                       const DateTimestamp &time);
    // The outcome of a write or a flush: the notices to the main window, and the retry.
    void noteOutcome(const RotatingLogFile &file, const RotatingLogFile::Outcome &outcome, bool &failed,
                     int kind);
    void post(uint32_t message, intptr_t wParam, intptr_t lParam);

    // Guards everything below but the displayer; held for the whole of every producer call.
    mutable CriticalSection m_lock;
    Filters m_filters;
    std::deque<EntryPtr> m_history;
    uint64_t m_entryCounter = 0;
    bool m_recording = false;
    RotatingLogFile m_recordFile;
    RotatingLogFile m_logFile;
    bool m_logFileFailed = false;
    bool m_recordFileFailed = false;
    std::string m_writeError;

    // Guards the displayer reference only; taken after the logger lock.
    mutable CriticalSection m_displayerLock;
    LogDisplayer *m_displayer;

    std::shared_ptr<NotificationSink> m_sink;
    std::shared_ptr<const FrameDescriber> m_describer;

    // Last, so that it ends first: its thread calls back into the logger.
    LogRetry m_retry;
};
