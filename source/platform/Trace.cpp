/*
 * Writes trace lines and warnings to stderr: traces only when QUARNEL_TRACE was set at the first
 * check, warnings always but at most once per key, each under a mutex so that lines from different
 * threads do not interleave.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace platform {

bool traceEnabled()
{
    // Read once, on the first call; setting the variable later changes nothing.
    static const bool enabled = std::getenv("QUARNEL_TRACE") != nullptr;
    return enabled;
}

void trace(const std::string &text)
{
    if (!traceEnabled())
        return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    // Trace lines have no prefix, unlike warnings.
    std::fprintf(stderr, "%s\n", text.c_str());
}

namespace {

std::mutex warningsMutex;
// The keys of the warnings written; bounded: past a few hundred different keys each warning is
// written without being remembered.
std::set<std::string> warningsWritten;
constexpr std::size_t warningsRemembered = 256;

} // namespace

void warn(const std::string &text)
{
    warnOnce(text, text);
}

void warnOnce(const std::string &key, const std::string &text)
{
    std::lock_guard<std::mutex> lock(warningsMutex);
    // A key seen before stops the write even when its text differs.
    if (warningsWritten.count(key) != 0)
        return;
    if (warningsWritten.size() < warningsRemembered)
        warningsWritten.insert(key);
    std::fprintf(stderr, "quarnel: %s\n", text.c_str());
}

void forgetWarnings()
{
    std::lock_guard<std::mutex> lock(warningsMutex);
    warningsWritten.clear();
}

void tracef(const char *format, ...)
{
    if (!traceEnabled())
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text past 1023 characters is cut off; trace then adds the newline.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    trace(buffer);
}

} // namespace platform
