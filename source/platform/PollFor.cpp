/*
 * Waits on the descriptors with ppoll against one steady-clock deadline fixed at entry,
 * recomputing the time left after each EINTR so that retries do not restart the full time-out.
 */
#include "platform/PollFor.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace platform {

int pollFor(pollfd *fds, nfds_t count, std::chrono::nanoseconds timeout)
{
    using std::chrono::nanoseconds;
    const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, nanoseconds::zero());
    for (;;) {
        // Clamped at zero, so a deadline that passed during a signal still gives ppoll one
        // zero-length look at the descriptors.
        const nanoseconds left = std::max(nanoseconds::zero(), deadline - std::chrono::steady_clock::now());
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec limit{static_cast<time_t>(seconds.count()),
                             static_cast<long>((left - seconds).count())};
        const int ready = ::ppoll(fds, count, &limit, nullptr);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

} // namespace platform
