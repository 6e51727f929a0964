/*
 * Asks the kernel for the calling thread's timer slack.
 */
#include "platform/TimerSlack.h"

#include "platform/Trace.h"

#include <sys/prctl.h>

namespace platform {

bool setCurrentThreadTimerSlack(uint32_t microseconds)
{
    // Zero would reset the thread's default slack, so it becomes 1 ns; 50 µs becomes 50000 ns.
    const unsigned long nanoseconds =
        microseconds == 0 ? 1UL : static_cast<unsigned long>(microseconds) * 1000UL;
    if (::prctl(PR_SET_TIMERSLACK, nanoseconds, 0, 0, 0) == 0)
        return true;
    trace("TimerSlack: not permitted; the default slack stays");
    return false;
}

} // namespace platform
