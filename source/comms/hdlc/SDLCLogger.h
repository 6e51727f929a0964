#pragma once
#include "core/log/SwitchedLogFile.h"
#include "core/threads/DateTimestamp.h"

#include <memory>
#include <string>

class NotificationSink;
class SDLCFrame;

// The HDLC frame log: one line per SDLC frame sent or received in LCC mode and per frame the
// passive monitor hears, in rolling "HDLC_..." files of the LOG folder. Off until switched on; each
// switching on begins a new file. A line is rendered and written under the log's lock.
class SDLCLogger {
public:
    static constexpr const char *filePrefix = "HDLC_";
    static constexpr const char *notSelected = SwitchedLogFile::notSelected;

    // The roll-over notice goes to the sink (none when null).
    explicit SDLCLogger(std::shared_ptr<NotificationSink> sink);
    virtual ~SDLCLogger();
    SDLCLogger(const SDLCLogger &) = delete;
    SDLCLogger &operator=(const SDLCLogger &) = delete;

    // On: the new file's name (part 1), returned; off: "Not selected".
    std::string setEnabled(bool on) { return m_file.setEnabled(on); }
    bool isEnabled() const { return m_file.isEnabled(); }
    std::string getFileName() const { return m_file.getFileName(); }
    // The last try at shutdown for lines still waiting for their file.
    RotatingLogFile::Unwritten finish() { return m_file.finish(); }

    void logTransmitted(const SDLCFrame &frame, const DateTimestamp &timestamp);
    void logReceived(const SDLCFrame &frame, const DateTimestamp &timestamp);

private:
    void logFrame(const SDLCFrame &frame, const DateTimestamp &timestamp, const char *direction);

    SwitchedLogFile m_file;
};
