#include "platform/ThreadPriority.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstring>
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
        tracef("thread priority %d (nice %d) not set: %s", windowsPriority, nice, std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace platform
