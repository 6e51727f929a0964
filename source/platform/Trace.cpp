#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

bool traceEnabled()
{
    static const bool enabled = std::getenv("QUARNEL_TRACE") != nullptr;
    return enabled;
}

void trace(const std::string &text)
{
    if (!traceEnabled())
        return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void tracef(const char *format, ...)
{
    if (!traceEnabled())
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    trace(buffer);
}

} // namespace platform
