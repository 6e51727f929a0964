#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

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

void warn(const std::string &text)
{
    static std::mutex mutex;
    static std::set<std::string> written;
    // Bounded: past a few hundred different texts each is written without being remembered.
    constexpr std::size_t remembered = 256;
    std::lock_guard<std::mutex> lock(mutex);
    if (written.count(text) != 0)
        return;
    if (written.size() < remembered)
        written.insert(text);
    std::fprintf(stderr, "quarnel: %s\n", text.c_str());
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
