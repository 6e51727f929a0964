#include "app/TerminationSignals.h"

#include "platform/PollFor.h"

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler shares with the program: written only by the handler, read anywhere. The pipe
// is made once and never closed, so that no later file takes its descriptors.
int s_pipe[2] = {-1, -1};
std::atomic<bool> s_received{false};
// How many SIGTERM and SIGINT have come.
std::atomic<int> s_insisting{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler may only use lock-free atomics");

// Runs on whatever thread the signal lands on: only calls that are safe in a handler.
void onEndingSignal(int number)
{
    const int savedErrno = errno;
    if (number != SIGHUP && s_insisting.fetch_add(1) > 0) {
        // The second: the signal's own action ends the process, once this handler has returned.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        ::sigaction(number, &plain, nullptr);
        ::raise(number);
    } else {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds a signal the event loop has yet to read.
        (void)!::write(s_pipe[1], &byte, 1);
    }
    // Noted after the write: whoever sees the note finds the number in the pipe.
    s_received = true;
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (s_pipe[0] < 0 && ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    sigset_t ending;
    sigemptyset(&ending);
    for (const int number : endingSignals) {
        struct sigaction previous {};
        ::sigaction(number, nullptr, &previous);
        // A signal ignored by whoever started the program (nohup, a job in the background) stays
        // ignored.
        if (previous.sa_handler == SIG_IGN)
            continue;
        sigaddset(&ending, number);
        if (previous.sa_handler == onEndingSignal)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onEndingSignal;
        sigemptyset(&handler.sa_mask);
        // Reads and writes are restarted; a poll never is, so every wait polls through
        // platform::pollFor, which goes on with the time it has left.
        handler.sa_flags = SA_RESTART;
        ::sigaction(number, &handler, nullptr);
    }
    // A mask inherited from whoever started the program would keep the signals from ever coming.
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    delete m_notifier;
}

void TerminationSignals::watch(std::function<void(int)> onSignal)
{
    m_onSignal = std::move(onSignal);
    if (s_pipe[0] < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { dispatchPending(); });
}

void TerminationSignals::dispatchPending()
{
    if (s_pipe[0] < 0)
        return;
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(s_pipe[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            if (m_onSignal)
                m_onSignal(numbers[i]);
}

bool TerminationSignals::waitUntil(std::chrono::steady_clock::time_point end)
{
    if (received())
        return true;
    // poll lets its own time-out run late by up to a thousandth of its length (1.5 ms on the
    // splash's 1,500 ms pause): a timer of the wait's own, which the kernel ends on time, ends it
    // instead, and poll's time-out only stands behind it.
    // (The steady clock is CLOCK_MONOTONIC.)
    int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer >= 0) {
        const auto sinceStart = end.time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceStart);
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(seconds.count());
        at.it_value.tv_nsec = static_cast<long>(std::chrono::nanoseconds(sinceStart - seconds).count());
        if (at.it_value.tv_sec <= 0 && at.it_value.tv_nsec <= 0)
            at.it_value.tv_nsec = 1; // a zero time would disarm the timer: the moment is long past
        // A timer that cannot be set leaves the wait to poll's own time-out.
        if (::timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr) != 0) {
            ::close(timer);
            timer = -1;
        }
    }
    // The pipe holds a signal's number once one has come. A descriptor that could not be made is
    // passed over by poll.
    pollfd waits[2] = {{s_pipe[0], POLLIN, 0}, {timer, POLLIN, 0}};
    const auto left = end - std::chrono::steady_clock::now();
    platform::pollFor(waits, 2, timer >= 0 ? left + std::chrono::seconds(1) : left);
    if (timer >= 0)
        ::close(timer);
    return (waits[0].revents & POLLIN) != 0 || received();
}

bool TerminationSignals::received()
{
    return s_received.load();
}
