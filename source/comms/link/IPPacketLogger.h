#pragma once
#include "core/base/DataPacket.h"
#include "core/log/SwitchedLogFile.h"
#include "core/threads/DateTimestamp.h"

#include <memory>
#include <string>

class NotificationSink;

// The IP packet log: one text line per Halvern frame as it went on the wire, in rolling
// "IP_PKT_..." files of the LOG folder. Off until switched on; each switching on begins a new file.
//
// The lock is held for the whole of a line, file write and roll-over included, so lines of the
// station threads never interleave.
class IPPacketLogger {
public:
    static constexpr const char *filePrefix = "IP_PKT_";
    static constexpr const char *notSelected = SwitchedLogFile::notSelected;

    // The rotation notice goes to the sink (none when null).
    explicit IPPacketLogger(std::shared_ptr<NotificationSink> sink);
    virtual ~IPPacketLogger();
    IPPacketLogger(const IPPacketLogger &) = delete;
    IPPacketLogger &operator=(const IPPacketLogger &) = delete;

    // On: the new file's name (part 1), returned; off: "Not selected".
    std::string setEnabled(bool enabled) { return m_file.setEnabled(enabled); }
    bool isEnabled() const { return m_file.isEnabled(); }
    std::string getFileName() const { return m_file.getFileName(); }
    // The last try at shutdown for lines still waiting for their file.
    RotatingLogFile::Unwritten finish() { return m_file.finish(); }

    void logTransmitted(const DataPacket &frame, const std::string &address, const DateTimestamp &time);
    void logReceived(const DataPacket &frame, const std::string &address, const DateTimestamp &time);

private:
    void writeLine(const DataPacket &frame, const std::string &address, const DateTimestamp &time,
                   const char *direction);

    SwitchedLogFile m_file;
};
