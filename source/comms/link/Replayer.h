#pragma once
#include "comms/link/CommsDriver.h"
#include "core/base/CsvParser.h"
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/EventManager.h"
#include "core/threads/Timer.h"

#include <cstdint>
#include <string>

class FrameReceiver;

// The driver of the OFF mode: plays back a record file of the serial line (the traffic logger's
// "5BYTE_" files) as if the traffic were happening again. Every record goes to the one frame
// receiver as a frame sent or received on the RS485 link, so it is counted, handed to the site
// model and logged with its recorded time, exactly as the live driver's frames are. The recorded
// gaps are kept, scaled by the speed; playback can be paused, stepped one record at a time and
// stopped. The replayer touches no port and calls no listener.
//
// The GUI thread only raises commands and sets the file name and the speed; the replayer's thread
// does all reading, delivering and timing. Timing reads the stopwatch (the platform clock), so a
// test can install a fake clock and drive the loop with pollOnce() without a thread.
class Replayer : public CommsDriver {
public:
    // The receiver is not owned and may be null (records are read and timed but go nowhere).
    Replayer(FrameReceiver *receiver, NotificationSink *mainWindow);
    ~Replayer() override;

    // Wakes the thread out of its wait for a command before waiting for it to end.
    bool stop(uint32_t timeoutMs) override;

    void startReplay(const std::string &logFileName) override;
    void stopReplay() override;
    void pauseReplay() override;
    void resumeReplay() override;
    void stepReplay() override;
    // A factor that is not a positive number is refused and the previous speed kept.
    void setReplaySpeed(double factor) override;
    double getReplaySpeed();

    // One pass of the thread's loop: takes one command, then plays when playing.
    void pollOnce();

    bool isOpen();
    bool isPlaying();
    // Records read since the file was opened.
    int getRecordNumber();
    // The text of the last corrupt-file box the GUI was asked to show; empty before any.
    std::string getCorruptFileText();
    // The box's text for a corrupt record of a file (its folder left out).
    static std::string corruptFileText(const std::string &fileName, int recordNumber);

protected:
    int run() override;

private:
    // The five commands, and a wake-up that is no command (a stop).
    enum Command { cmdOpen, cmdClose, cmdPause, cmdPlay, cmdStep, wakeForStop, commandCount };
    enum class ReadResult { Record, EndOfFile, Corrupt };

    void handle(int command);
    void playPass();
    // Reads the next record; at the end of the file or at a corrupt record playback closes.
    bool readNext();
    ReadResult readRecord();
    bool takeTime(const std::string &field);
    void deliver();
    void deliverTransmitted(const DataPacket &frame);
    void deliverReceived(const DataPacket &frame);
    // The exchange the recording was waiting on ended without its reply.
    void countFailure();
    void close();
    // How long the thread may wait for a command before the next record is due (with nothing
    // playing, until a command or a stop comes).
    uint32_t idleWaitMs();
    int64_t recordTimeMs() const;
    // A field the GUI thread reads too, read under the lock.
    template <typename T> T readLocked(const T &field);

    FrameReceiver *m_receiver;
    // Guards the file name, the speed and what the GUI thread reads back.
    CriticalSection m_lock;
    std::string m_fileName;
    double m_speed = 1.0;
    std::string m_corruptText;
    bool m_open = false;
    bool m_playing = false;
    int m_recordNumber = 0;

    EventManager m_commands{commandCount};
    CsvParser m_reader{' ', ' '};
    Timer m_timer;
    uint64_t m_delayMs = 0;

    // The current record.
    bool m_haveRecord = false;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    int m_milliseconds = 0;
    bool m_transmitted = false;
    DataPacket m_frame;
    DateTimestamp m_timestamp;
    bool m_break = false;
    bool m_framing = false;
    bool m_parity = false;

    // The exchange in progress in the recording, counted as the live driver counts it: repeats
    // of the awaited request are its retries, and it fails when its last try goes unanswered.
    bool m_awaitingReply = false;
    DataPacket m_awaitedRequest;
    int m_attempts = 0;
};
