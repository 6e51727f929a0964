#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler shares with the program: written only by the handler, read anywhere.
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
    s_received = true;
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
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    for (const int number : endingSignals) {
        struct sigaction previous {};
        ::sigaction(number, nullptr, &previous);
        // A signal ignored by whoever started the program (nohup, a job in the background) stays
        // ignored.
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = onEndingSignal;
        sigemptyset(&handler.sa_mask);
        // The threads' reads and writes go on; their waits with a time-out handle an interruption.
        handler.sa_flags = SA_RESTART;
        ::sigaction(number, &handler, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    m_notifier.reset();
    for (const int number : endingSignals) {
        struct sigaction current {};
        ::sigaction(number, nullptr, &current);
        if (current.sa_handler != onEndingSignal)
            continue;
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        ::sigaction(number, &plain, nullptr);
    }
    for (int &end : s_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::watch(std::function<void(int)> onSignal)
{
    m_onSignal = std::move(onSignal);
    if (s_pipe[0] < 0 || m_notifier)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readPipe(); });
}

bool TerminationSignals::received()
{
    return s_received.load();
}

void TerminationSignals::readPipe()
{
    unsigned char numbers[16];
    ssize_t count = 0;
    while ((count = ::read(s_pipe[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            if (m_onSignal)
                m_onSignal(numbers[i]);
}
