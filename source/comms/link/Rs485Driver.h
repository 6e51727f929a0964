#pragma once
#include "comms/link/CommsDriver.h"
#include "comms/link/SerialPort.h"
#include "core/base/DataPacket.h"
#include "core/settings/SerialPortNotice.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventManager.h"
#include "core/threads/Timeout.h"
#include "core/threads/Timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class FrameReceiver;

namespace platform {
class SerialLine;
}

// The driver thread of the serial link: the NMCS2 master on an RS485 multi-drop line (or an RS232
// line or a modem link). It writes the frames its manager hands it, cuts the received bytes into
// five-byte frames with the inter-character time-out, waits for and matches replies, repeats
// unanswered requests, sends the periodic broadcasts, and hands every frame sent and received to its
// frame receiver, which counts, logs and passes them to the site model.
//
// All serial work happens on the driver's own thread, in one loop of passes. Other threads only
// call the CommsDriver operations, which copy under the driver lock and raise a request event.
//
// Every request carries the generation it was handed over in; withdrawRequests begins a new one.
// The thread sends a request, and tells the listener of it and of its exchange, only while its
// generation is current, and does both under the hand-over lock, which withdrawRequests also
// takes: once that returns, nothing withdrawn reaches the line or the listener. The hand-over lock
// is the one driver lock held while the listener is called; no operation a listener calls takes it.
class Rs485Driver : public CommsDriver {
public:
    // Request events, taken one per pass, lowest first.
    static constexpr int eventApplySettings = 0;
    static constexpr int eventTransmitRequest = 1;
    static constexpr int eventTransmitBroadcast = 2;

    static constexpr int commsModeRs232 = 0;
    static constexpr int commsModeRs485 = 1;
    static constexpr int commsModeModem = 3;

    // The shortest time from the start of one transmission to the start of the next on RS485.
    static constexpr uint32_t transmitSpacingMs = 7;
    // A thread that overslept its look at the line by more than this gets one more read before the
    // frame is ended.
    static constexpr uint32_t recheckThresholdUs = 400;
    // While nothing is under way a pass waits this long at most for a request, a byte or a
    // time-out, so that an idle driver costs next to nothing. Every request, setting and stop wakes
    // it, and each time-out due sooner shortens the wait, so nothing waits on this look.
    static constexpr uint32_t idleWaitMs = 1000;
    // While the port is not open (gone, or refused) it is looked for this often, by the driver's
    // own look and by commands alike.
    static constexpr uint32_t reopenIntervalMs = 1000;

    // line: the device below the serial port; null for the operating system's serial ports.
    // receiver: where every frame sent and received goes (not owned; may be null).
    Rs485Driver(FrameReceiver *receiver, SettingsEvent *mainEvent, NotificationSink *mainWindow,
                std::unique_ptr<platform::SerialLine> line = nullptr);
    ~Rs485Driver() override;

    bool start(int priority) override;
    // Wakes the thread out of any wait before waiting for it to end.
    bool stop(uint32_t timeoutMs) override;

    void send(const DataPacket &packet, bool expectReply, const std::string &addressText) override;
    void sendBroadcast(const DataPacket &packet, bool silent) override;
    void sendBroadcastTo(const DataPacket &packet, const std::string &addressText) override;
    // Both hold until the settings are applied again at a request made after them (start,
    // applySettings, applySettingsAndSignal), whenever the driver's thread gets to that request.
    void setRetries(int retries) override;
    void setReplyTimeout(uint32_t ms) override;
    // What the next exchange uses: repeats after the first try, and the reply time-out.
    int getRetries();
    uint32_t getReplyTimeout();
    uint64_t applySettingsAndSignal() override;
    void applySettings() override;
    void getLastReceived(DataPacket &packet) override;
    void getLastSent(DataPacket &packet) override;
    bool hadLineError() override;
    bool isMultiMessageRestart() override;
    void clearMultiMessageRestart() override;
    void withdrawRequests() override;

    // Bits on the wire per character for the settings' codes.
    static uint32_t bitsPerCharacter(int dataBits, int parity, int stopBits);
    // Time to send a frame of n bytes, with 5 ms to spare.
    static uint32_t transmitTimeMs(int bytes, uint32_t bitsPerCharacter, int baudRate);
    // The bound on one write: the time of 63 characters, with 5 ms to spare.
    static uint32_t writeTimeoutMs(uint32_t bitsPerCharacter, int baudRate);

protected:
    int run() override;
    // A manager timer started from another thread (a manual step, the end of a progress window)
    // takes its place among the deadlines of the wait under way.
    void onTimerStarted() override;

private:
    using Clock = std::chrono::steady_clock;

    void applyDriverSettings();
    // On the requesting thread: the settings' tries and reply time-out replace only what was given
    // before this request.
    void markSettingsRequest();
    // Opens the configured port; a failure is told when asked for (once per path and reason), and
    // an open after a failure that was told is told too.
    bool openPort(bool reportFailure);
    // Before a command: a port that is not open is looked for when its next look is due; when it is
    // still not open the engineer hears that the command went nowhere.
    void openPortForCommand();
    // A port that is not open is looked for when it has just gone, and then when a second has
    // passed since the last look failed.
    bool isLookDue() const;
    void reportPort(SerialPortNotice notice, int error);
    void sendDueBroadcasts();
    void sendPeriodicBroadcast(const DataPacket &packet);
    // firstTry: the request as the manager handed it, not a repeat.
    void transmitRequest(const DataPacket &packet, bool expectReply, bool firstTry = false);
    void transmitBroadcast(const DataPacket &packet, bool tellListener);
    bool writeFrame(const DataPacket &packet);
    void checkTimeouts();
    void onReplyTimeout();
    void recordFailure(uint8_t address);
    void receive();
    // One byte off the line: held while it may be the echo of the last transmission, else added to
    // the frame. True when it completed a frame or the echo.
    bool takeByte(uint8_t byte, bool lineError);
    bool appendByte(uint8_t byte);
    // The bytes held as a possible echo: forgotten, or handed on as received.
    void dropHeldEcho();
    void releaseHeldEcho();
    void processFrame();
    // Under the hand-over lock: an exchange whose request was withdrawn ends without a word to the
    // listener.
    void dropWithdrawnExchange();
    bool readByte(uint8_t &byte);
    void interPacketPause();
    // When the pause at the end of a pass ends: with a transmission waiting, once the line has been
    // quiet for the inter-packet delay; otherwise at the first time-out that needs a look (at most
    // idleWaitMs away), a request or a byte waking it before.
    Clock::time_point pauseEnd(Clock::time_point now);
    void wakeForRequest();
    // Sleeps on the real clock; wakes on stop.
    void pause(std::chrono::microseconds duration);
    void waitForTransmitSpacing();

    static int attemptRow(int attemptCounter);

    int m_attemptCounter = 0;
    int m_multiMessageRetryCounter = 0;
    CriticalSection m_driverLock;
    // Line timing runs on the real clock: it is about bytes on the wire, not protocol time-outs.
    Clock::time_point m_rtsOffAt{};
    bool m_rtsRaised = false;
    Clock::time_point m_nextTransmitAt{};
    EventManager m_events{3};
    Clock::time_point m_lastByteAt{};
    // When the last write left the port (the frame on the line).
    Clock::time_point m_lastWriteEnd{};
    int m_tries = 3;
    Timeout m_replyTimeout{100};
    uint32_t m_replyTimeoutMs = 100;
    // (driver lock) How many times the tries and the reply time-out were given by setRetries and
    // setReplyTimeout, in all and as of the last settings request.
    uint64_t m_triesGiven = 0;
    uint64_t m_triesGivenAtRequest = 0;
    uint64_t m_replyTimeoutGiven = 0;
    uint64_t m_replyTimeoutGivenAtRequest = 0;
    DataPacket m_receiveBuffer;
    bool m_anyLineError = false;
    bool m_framingError = false;
    bool m_break = false;
    SerialPort m_port;
    bool m_parityError = false;
    DataPacket m_outgoing;
    uint32_t m_interCharacterTimeoutUs = 6000;
    uint32_t m_interPacketDelayMs = 7;
    FrameReceiver *m_receiver;
    uint32_t m_luminancePeriodMs = 60000;
    uint32_t m_flasherPeriodMs = 60000;
    Timer m_luminanceStopwatch;
    Timer m_flasherStopwatch;
    bool m_flasherDue = false;
    bool m_luminanceDue = false;
    bool m_firstApplication = true;
    DataPacket m_lastReceived;
    DataPacket m_lastSent;
    bool m_lineErrorResult = false;
    bool m_expectReply = false;
    // The generation the outgoing packet was handed over in (driver lock).
    uint64_t m_outgoingGeneration = 0;
    std::atomic<bool> m_multiMessageRestart{false};

    // Held from the look at a request's generation to the end of its transmission and its
    // notices, and by withdrawRequests while it begins a new generation.
    std::mutex m_handOver;
    // Written under the hand-over lock only.
    std::atomic<uint64_t> m_generation{0};

    // Driver thread only: the request whose reply is awaited (what received frames are matched
    // against and what a time-out repeats), the settings in force, and whether any transmission of
    // the current exchange reached the line.
    DataPacket m_awaitedRequest;
    // The generation of the request whose exchange runs.
    uint64_t m_exchangeGeneration = 0;
    // The frame last written, whose echo a two-wire line gives back, and how much of it has come
    // back so far (held, not yet known to be the echo).
    DataPacket m_echo;
    int m_echoMatched = 0;
    bool m_echoExpected = false;
    bool m_lastReadHadError = false;
    bool m_exchangeWritten = false;
    int m_commsMode = commsModeRs485;
    int m_testerMode = 0;
    int m_baudRate = 2400;
    uint32_t m_bitsPerCharacter = 11;
    // The last failure told, and the wait for the next look for a port that is not open (on the
    // program's clock, so that tests can step it).
    std::string m_reportedPath;
    int m_reportedError = 0;
    bool m_portReported = false;
    Timeout m_reopenWait{reopenIntervalMs};

    // Raised with every request event; cleared when a pass finds no request waiting.
    std::atomic<bool> m_requestWaiting{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};
