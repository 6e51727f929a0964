#pragma once
#include "core/log/RotatingLogFile.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"

#include <memory>
#include <string>

class NotificationSink;
class SDLCFrame;

// The HDLC frame log: one line per SDLC frame sent or received in LCC mode and per frame the
// passive monitor hears, in rolling "HDLC_..." files of the LOG folder. Off until switched on; each
// switching on begins a new file.
//
// The lock is held for the whole of a line (rendering, file write and roll-over), so lines of the
// polling or monitor thread never interleave and a switch never lands in the middle of one.
class SDLCLogger {
public:
    static constexpr const char *filePrefix = "HDLC_";
    static constexpr const char *notSelected = "Not selected";

    // The roll-over notice goes to the sink (none when null).
    explicit SDLCLogger(std::shared_ptr<NotificationSink> sink);
    virtual ~SDLCLogger();
    SDLCLogger(const SDLCLogger &) = delete;
    SDLCLogger &operator=(const SDLCLogger &) = delete;

    // On: the new file's name (part 1), returned; off: "Not selected".
    std::string setEnabled(bool on);
    bool isEnabled() const;
    std::string getFileName() const;

    void logTransmitted(const SDLCFrame &frame, const DateTimestamp &timestamp);
    void logReceived(const SDLCFrame &frame, const DateTimestamp &timestamp);

private:
    void logFrame(const SDLCFrame &frame, const DateTimestamp &timestamp, const char *direction);

    mutable CriticalSection m_lock;
    bool m_enabled = false;
    RotatingLogFile m_file;
    std::shared_ptr<NotificationSink> m_sink;
};
