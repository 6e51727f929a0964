#include "platform/ThreadPriority.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

int niceForPriority(int p)
{
    if (p >= 15)
        return -20;
    if (p >= 2)
        return -10;
    if (p == 1)
        return -5;
    if (p == 0)
        return 0;
    if (p == -1)
        return 5;
    if (p >= -14)
        return 10;
    return 19;
}

bool setCurrentThreadPriority(int windowsPriority)
{
    const int nice = niceForPriority(windowsPriority);
    const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
        const int error = errno;
        tracef("thread priority %d (nice %d) not set: %s", windowsPriority, nice, std::strerror(error));
        // The engineer needs to know that the timing runs at normal priority, once: every mode
        // that raises them, and each thread of it, would meet the same refusal again.
        if (nice < 0)
            warnOnce("priorities cannot be raised",
                     "priorities cannot be raised (nice " + std::to_string(nice) +
                         "): " + std::strerror(error) +
                         "; the threads run at normal priority. Allow it with a \"nice\" limit in "
                         "/etc/security/limits.conf, or lower the priorities in Configure > Performance.");
        return false;
    }
    return true;
}

} // namespace platform
