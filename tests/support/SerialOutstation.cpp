/*
 * Gives the outstation simulator a serial end on the master side of a pty pair, run by one thread
 * that owns both descriptors. The thread reads what the tester writes on the slave side, cuts it
 * into five-byte frames, asks the devices for an answer, and queues each reply with the time it
 * falls due. It writes queued outputs earliest-due first. Test-thread calls only put outputs or a
 * command under the mutex and wake the thread through an eventfd. closePort and reopen then wait
 * on m_changed until the thread has cleared the command.
 */
#include "support/SerialOutstation.h"
#include "support/Patience.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

// handleInput asks the devices once the partial buffer reaches this length. It then empties the
// buffer whether or not they answered, so an unanswered frame is dropped whole.
constexpr std::size_t frameLength = 5;

void sleepUntil(OutstationSimulator::Clock::time_point when)
{
    // steady_clock is CLOCK_MONOTONIC on Linux: an absolute sleep keeps byte gaps exact.
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    // Splits the nanosecond count into seconds and remainder: 1'500'000'000 ns gives {1,
    // 500000000}.
    timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    // clock_nanosleep returns its error number rather than setting errno. Repeating the call with
    // the same absolute target resumes an interrupted sleep without drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

} // namespace

SerialOutstation::SerialOutstation(OutstationSimulator &devices, const std::filesystem::path &folder,
                                   const std::string &linkName)
    : m_devices(devices), m_linkPath(folder / linkName)
{
    // Non-blocking, so wake never stalls the caller. A write raises the counter and makes poll
    // report it readable until run reads it back.
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Opened before the thread starts, so m_partial and the descriptors need no lock here. If it
    // fails, m_master stays -1 and the thread polls only the eventfd.
    openPty();
    m_thread = std::thread(&SerialOutstation::run, this);
}

SerialOutstation::~SerialOutstation()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, so the thread never touches a closed descriptor.
    closePty();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool SerialOutstation::openPty()
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Raw from the start, so nothing is echoed before the tester sets its own line.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);

    // The link is built under a side name and renamed over m_linkPath. A tester opening the path
    // then finds the old pty or the new one, never a gap. If the symlink fails, the rename is
    // skipped and false is returned, but the new descriptors are still kept.
    const std::filesystem::path temporary = m_linkPath.string() + ".new";
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    std::filesystem::create_symlink(name, temporary, ec);
    if (!ec)
        std::filesystem::rename(temporary, m_linkPath, ec);

    // A half frame from the old pty must not join the first bytes of the new one.
    m_partial.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_master = master;
    m_slave = slave;
    m_slavePath = name;
    return !ec;
}

void SerialOutstation::closePty()
{
    std::error_code ec;
    std::filesystem::remove(m_linkPath, ec);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    m_slavePath.clear();
}

speed_t SerialOutstation::lineSpeed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    termios t{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        return 0;
    return ::cfgetospeed(&t);
}

bool SerialOutstation::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_slavePath.empty();
}

std::string SerialOutstation::slavePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slavePath;
}

void SerialOutstation::wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void SerialOutstation::sendUnsolicited(const Bytes &bytes, const std::vector<int> &gapsUs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Due at once, so it goes on the thread's next pass, ahead of any reply that is not yet
        // due.
        m_outputs.push_back({bytes, gapsUs, Clock::now()});
    }
    wake();
}

void SerialOutstation::closePort()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_command = Command::close;
    wake();
    // On time-out this returns anyway, and the command may still be pending.
    m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs),
                       [&] { return m_command == Command::none; });
}

bool SerialOutstation::reopen()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_command = Command::reopen;
    wake();
    m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs),
                       [&] { return m_command == Command::none; });
    // After a time-out this is the result of the previous command.
    return m_commandResult;
}

void SerialOutstation::setFrameGapMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameGapMs = ms;
}

bool SerialOutstation::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_busy covers an output already taken off the queue but still being written.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_outputs.empty() && !m_busy; });
}

SerialOutstation::Clock::time_point SerialOutstation::lastOutputAt() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastOutputAt;
}

void SerialOutstation::run()
{
    for (;;) {
        Command command = Command::none;
        std::optional<Output> due;
        // Upper bound on the poll wait; it is lowered to the earliest due output.
        Clock::time_point next = Clock::now() + std::chrono::milliseconds(100);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            command = m_command;
            const auto now = Clock::now();
            // The output due first goes first (an unsolicited frame overtakes a delayed reply).
            if (command == Command::none && !m_outputs.empty()) {
                auto first = std::min_element(m_outputs.begin(), m_outputs.end(),
                                              [](const Output &a, const Output &b) { return a.due < b.due; });
                if (first->due <= now) {
                    due = *first;
                    m_outputs.erase(first);
                    m_busy = true;
                } else {
                    next = std::min(next, first->due);
                }
            }
        }
        if (command != Command::none) {
            bool result = true;
            closePty();
            if (command == Command::reopen)
                result = openPty();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_outputs.clear();
                m_command = Command::none;
                m_commandResult = result;
            }
            m_changed.notify_all();
            continue;
        }
        if (due) {
            writeOutput(*due);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_busy = false;
            }
            m_changed.notify_all();
            // Reads whatever arrived during a long spaced write before the next output is picked.
            handleInput();
            continue;
        }

        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_master, POLLIN, 0}};
        const int count = m_master >= 0 ? 2 : 1;
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // A due time already past gives a negative wait, clamped to 0 so poll returns at once.
        const int ready = ::poll(fds, count, static_cast<int>(std::max<long long>(waitMs, 0)));
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            uint64_t value = 0;
            // Reading the eventfd resets its counter, so the next poll blocks again.
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
        }
        if (ready > 0 && count == 2 && (fds[1].revents & POLLIN))
            handleInput();
    }
}

void SerialOutstation::handleInput()
{
    if (m_master < 0)
        return;
    uint8_t buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const auto now = Clock::now();
        int gapMs = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            gapMs = m_frameGapMs;
        }
        // The gap is measured between reads, not bytes. With m_frameGapMs 20, three bytes followed
        // 30 ms later by more are discarded, and the new bytes begin a frame.
        if (!m_partial.empty() && now - m_lastInputAt > std::chrono::milliseconds(gapMs))
            m_partial.clear();
        m_lastInputAt = now;
        for (ssize_t i = 0; i < n; ++i) {
            m_partial.push_back(buffer[i]);
            if (m_partial.size() < frameLength)
                continue;
            if (std::optional<OutstationSimulator::Reply> reply = m_devices.answer(m_partial)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // On equal due times min_element picks the earlier entry, so unsolicited frames
                // pushed here go before the reply.
                for (const Bytes &frame : reply->unsolicitedFirst)
                    m_outputs.push_back(
                        {frame, {}, now + std::chrono::milliseconds(reply->unsolicitedDelayMs)});
                if (!reply->bytes.empty())
                    m_outputs.push_back(
                        {reply->bytes, reply->gapsUs, now + std::chrono::milliseconds(reply->delayMs)});
            }
            m_partial.clear();
        }
    }
}

void SerialOutstation::writeOutput(const Output &output)
{
    if (m_master < 0)
        return;
    // Without gaps the frame goes in one write, so that a loaded machine cannot hold the writer
    // up between its bytes and cut the frame at the reader's inter-character time-out.
    if (std::all_of(output.gapsUs.begin(), output.gapsUs.end(), [](auto gap) { return gap <= 0; })) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastOutputAt = Clock::now();
        }
        std::size_t done = 0;
        // Loops over short writes on the non-blocking master. A failed or zero write, such as a
        // full pty buffer, ends the loop and the rest of the frame is not sent.
        while (done < output.bytes.size()) {
            const ssize_t n = ::write(m_master, output.bytes.data() + done, output.bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return;
    }
    auto at = Clock::now();
    for (std::size_t i = 0; i < output.bytes.size(); ++i) {
        // gapsUs[i-1] is the pause before byte i. A missing or non-positive entry means no pause.
        // With three bytes and gaps {100, 0}, byte 1 goes 100 µs after byte 0 and byte 2 follows
        // at once.
        if (i > 0 && i - 1 < output.gapsUs.size() && output.gapsUs[i - 1] > 0) {
            at += std::chrono::microseconds(output.gapsUs[i - 1]);
            sleepUntil(at);
        }
        if (i + 1 == output.bytes.size()) {
            // Published before the last byte goes, so no reader can see the reply before its time.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastOutputAt = Clock::now();
        }
        [[maybe_unused]] const ssize_t n = ::write(m_master, &output.bytes[i], 1);
        // Each pause counts from the end of the previous write, not from a fixed schedule, so time
        // spent writing does not shorten the next gap.
        at = Clock::now();
    }
}
