#include "comms/link/Replayer.h"

#include "comms/codec/Rs485Decoder.h"
#include "comms/link/FrameReceiver.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/settings/Signaller.h"
#include "core/threads/Lock.h"
#include "statistics/CommsStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint8_t broadcastAddress = 255;
constexpr size_t frameLength = 5;
constexpr size_t minimumTimeLength = 12;
constexpr int64_t msPerDay = 86'400'000;
// The longest the thread waits for a command while a record is due soon; with nothing playing it
// waits until a command or a stop (which wakes it) comes, so an idle OFF mode costs nothing.
constexpr uint32_t maxPlayingWaitMs = 20;
constexpr uint32_t maxIdleWaitMs = 60000;
// A delay is never longer than a day at the slowest speed that still makes sense.
constexpr double maxDelayMs = 1e12;

bool readNumber(const std::string &text, size_t from, size_t length, int &value)
{
    value = 0;
    for (size_t i = from; i < from + length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool samePacket(const DataPacket &a, const DataPacket &b)
{
    return a.getLength() == b.getLength() &&
           std::equal(a.getData(), a.getData() + a.getLength(), b.getData());
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Replayer::Replayer(FrameReceiver *receiver, NotificationSink *mainWindow)
    : CommsDriver(nullptr, mainWindow), m_receiver(receiver)
{
}

Replayer::~Replayer()
{
    stopAndWait();
}

bool Replayer::stop(uint32_t timeoutMs)
{
    if (isRunning()) {
        requestStop();
        m_commands.setEvent(wakeForStop);
    }
    return CommsDriver::stop(timeoutMs);
}

void Replayer::startReplay(const std::string &logFileName)
{
    {
        Lock lock(m_lock);
        m_fileName = logFileName;
    }
    m_commands.setEvent(cmdOpen);
}

void Replayer::stopReplay()
{
    m_commands.setEvent(cmdClose);
}

void Replayer::pauseReplay()
{
    m_commands.setEvent(cmdPause);
}

void Replayer::resumeReplay()
{
    m_commands.setEvent(cmdPlay);
}

void Replayer::stepReplay()
{
    m_commands.setEvent(cmdStep);
}

void Replayer::setReplaySpeed(double factor)
{
    // Zero would divide by nothing and a negative factor would turn a gap into an endless wait.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    Lock lock(m_lock);
    m_speed = factor;
}

double Replayer::getReplaySpeed()
{
    return readLocked(m_speed);
}

template <typename T> T Replayer::readLocked(const T &field)
{
    Lock lock(m_lock);
    return field;
}

bool Replayer::isOpen()
{
    return readLocked(m_open);
}

bool Replayer::isPlaying()
{
    return readLocked(m_playing);
}

int Replayer::getRecordNumber()
{
    return readLocked(m_recordNumber);
}

std::string Replayer::getCorruptFileText()
{
    return readLocked(m_corruptText);
}

std::string Replayer::corruptFileText(const std::string &fileName, int recordNumber)
{
    const size_t slash = fileName.find_last_of('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return "Corrupt log file.\r\n\r\nFile: " + name + "\r\nLine: " + std::to_string(recordNumber) +
           "\r\nError Code: (402)";
}

int Replayer::run()
{
    while (!isStopRequested()) {
        int command = -1;
        if (m_commands.wait(idleWaitMs(), command))
            handle(command);
        playPass();
    }
    return 0;
}

void Replayer::pollOnce()
{
    int command = -1;
    if (m_commands.wait(0, command))
        handle(command);
    playPass();
}

uint32_t Replayer::idleWaitMs()
{
    if (!isPlaying() || !m_timer.isRunning())
        return maxIdleWaitMs;
    const uint64_t elapsed = m_timer.getElapsedMs();
    if (elapsed >= m_delayMs)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(m_delayMs - elapsed, maxPlayingWaitMs));
}

void Replayer::handle(int command)
{
    switch (command) {
    case cmdOpen: {
        m_reader.close();
        m_timer.stop();
        std::string fileName;
        {
            Lock lock(m_lock);
            fileName = m_fileName;
        }
        const bool opened = m_reader.open(fileName);
        {
            Lock lock(m_lock);
            m_open = opened;
            m_playing = opened;
            m_recordNumber = 0;
        }
        m_haveRecord = false;
        m_awaitingReply = false;
        m_attempts = 0;
        break;
    }
    case cmdClose:
        close();
        break;
    case cmdPause: {
        m_timer.stop();
        Lock lock(m_lock);
        m_playing = false;
        break;
    }
    case cmdPlay:
        if (isOpen()) {
            {
                Lock lock(m_lock);
                m_playing = true;
            }
            m_timer.start();
            m_delayMs = 0;
        }
        break;
    case cmdStep:
        if (isOpen() && (m_haveRecord || readNext())) {
            deliver();
            readNext();
        }
        break;
    default:
        break;
    }
}

void Replayer::close()
{
    m_reader.close();
    m_timer.stop();
    m_haveRecord = false;
    Lock lock(m_lock);
    m_open = false;
    m_playing = false;
}

void Replayer::playPass()
{
    if (!isPlaying())
        return;
    if (m_timer.isRunning() && m_timer.getElapsedMs() < m_delayMs)
        return;
    if (!m_haveRecord && !readNext())
        return;
    // Each gap runs from when the record before was due, not from when the thread got round to
    // it: the time spent waking, delivering and reading is not added to every gap.
    if (m_timer.isRunning())
        m_timer.advanceStart(m_delayMs);
    else
        m_timer.start();
    deliver();
    const int64_t t1 = recordTimeMs();
    if (!readNext())
        return;
    int64_t t2 = recordTimeMs();
    // The recording went on past midnight.
    if (t2 < t1)
        t2 += msPerDay;
    const double delay = static_cast<double>(t2 - t1) / getReplaySpeed() + 0.5;
    m_delayMs = static_cast<uint64_t>(std::clamp(delay, 0.0, maxDelayMs));
}

int64_t Replayer::recordTimeMs() const
{
    return m_hours * 3'600'000LL + m_minutes * 60'000LL + m_seconds * 1000LL + m_milliseconds;
}

bool Replayer::readNext()
{
    const ReadResult result = readRecord();
    if (result == ReadResult::Record)
        return true;
    int recordNumber = 0;
    std::string fileName;
    {
        Lock lock(m_lock);
        recordNumber = m_recordNumber;
        fileName = m_fileName;
    }
    if (result == ReadResult::EndOfFile) {
        // The recording ended on an exchange whose every try went unanswered.
        if (m_awaitingReply && m_attempts >= Configuration::getInstance()->getSerialRetries() + 1)
            countFailure();
    } else {
        // The box is the GUI's to open; this thread only asks for it and closes the file.
        const std::string text = corruptFileText(fileName, recordNumber);
        {
            Lock lock(m_lock);
            m_corruptText = text;
        }
        if (auto sink = Signaller::getSink())
            sink->post(WM_REQUEST_REPLAY_CORRUPT, static_cast<intptr_t>(recordNumber), 0);
    }
    close();
    Signaller::getInstance()->signalReplayFinished();
    return false;
}

Replayer::ReadResult Replayer::readRecord()
{
    {
        Lock lock(m_lock);
        ++m_recordNumber;
    }
    m_haveRecord = false;
    m_hours = m_minutes = m_seconds = m_milliseconds = 0;
    m_frame.clear();
    m_transmitted = false;
    m_break = m_framing = m_parity = false;

    enum class Expect { Time, Direction, Data, ErrorWord } expect = Expect::Time;
    bool anything = false;
    bool corrupt = false;
    for (;;) {
        std::string field;
        bool endOfLine = false;
        const bool more = m_reader.getNextField(field, endOfLine);
        if (!more && !anything && field.empty())
            return ReadResult::EndOfFile;
        anything = true;
        if (!field.empty()) {
            switch (expect) {
            case Expect::Time:
                corrupt = !takeTime(field);
                expect = Expect::Direction;
                break;
            case Expect::Direction:
                corrupt = field != "TX" && field != "RX";
                m_transmitted = field == "TX";
                expect = Expect::Data;
                break;
            case Expect::Data:
                if (field.size() == 2) {
                    const int high = hexDigit(field[0]);
                    const int low = hexDigit(field[1]);
                    corrupt = high < 0 || low < 0;
                    if (!corrupt)
                        m_frame.append(static_cast<uint8_t>(high << 4 | low));
                    if (m_frame.getLength() >= static_cast<int>(frameLength))
                        expect = Expect::ErrorWord;
                    break;
                }
                expect = Expect::ErrorWord;
                [[fallthrough]];
            case Expect::ErrorWord:
                // The last word counts; one that names no line error clears them.
                m_break = field == "BREAK";
                m_framing = field == "FRAME";
                m_parity = field == "PARITY";
                break;
            }
        }
        if (corrupt || endOfLine || !more)
            break;
    }
    m_reader.skipLine();
    if (corrupt || expect == Expect::Time || expect == Expect::Direction)
        return ReadResult::Corrupt;
    m_timestamp = DateTimestamp(static_cast<uint16_t>(m_hours), static_cast<uint16_t>(m_minutes),
                                static_cast<uint16_t>(m_seconds), static_cast<uint16_t>(m_milliseconds));
    m_haveRecord = true;
    return ReadResult::Record;
}

bool Replayer::takeTime(const std::string &field)
{
    if (field.size() < minimumTimeLength)
        return false;
    if (!readNumber(field, 0, 2, m_hours) || !readNumber(field, 3, 2, m_minutes) ||
        !readNumber(field, 6, 2, m_seconds) || !readNumber(field, 9, 3, m_milliseconds))
        return false;
    return m_hours <= 23 && m_minutes <= 59 && m_seconds <= 59;
}

void Replayer::deliver()
{
    if (!m_haveRecord)
        return;
    // Every record, sent or received, finds the serial site made: LCC 0, and for a device address
    // its transponder 0.
    if (m_receiver)
        m_receiver->makeSerialSite(m_frame.getLength() == 0 || m_frame[0] != broadcastAddress);
    if (m_transmitted)
        deliverTransmitted(m_frame);
    else
        deliverReceived(m_frame);
}

void Replayer::deliverTransmitted(const DataPacket &frame)
{
    const uint8_t address = frame.getLength() > 0 ? frame[0] : 0;
    const bool request = address != broadcastAddress;
    if (request) {
        const int tries = std::clamp(Configuration::getInstance()->getSerialRetries(), 0, INT32_MAX - 1) + 1;
        const bool repeat = m_awaitingReply && m_attempts < tries && samePacket(frame, m_awaitedRequest);
        if (m_awaitingReply && !repeat)
            countFailure();
        if (repeat) {
            ++m_attempts;
        } else {
            m_awaitingReply = true;
            m_awaitedRequest = frame;
            m_attempts = 1;
        }
    }
    if (m_receiver)
        m_receiver->frameSent(SentFrame{frame, ltRS485, m_timestamp, request});
}

void Replayer::deliverReceived(const DataPacket &frame)
{
    const bool lineError = m_break || m_framing || m_parity;
    const bool reply =
        !lineError && m_awaitingReply && Rs485Decoder::isReplyTo(m_awaitedRequest, frame, false);
    const int attemptRow = std::clamp(m_attempts - 1, 0, CommsStatistics::attemptCount - 1);
    if (reply) {
        m_awaitingReply = false;
        m_attempts = 0;
    }
    if (m_receiver) {
        m_receiver->frameReceived(ReceivedFrame{frame, ltRS485, m_timestamp,
                                                LineErrors{m_break, m_framing, m_parity}, lineError, reply,
                                                attemptRow, false});
    }
}

void Replayer::countFailure()
{
    const uint8_t address = m_awaitedRequest[0];
    CommsStatistics *statistics = CommsStatistics::getInstance();
    statistics->increment(address, CommsStatistics::FailuresToReply);
    statistics->incrementFailureAttempt(address,
                                        std::clamp(m_attempts - 1, 0, CommsStatistics::attemptCount - 1));
    m_awaitingReply = false;
    m_attempts = 0;
}
