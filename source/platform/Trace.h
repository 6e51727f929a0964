#pragma once
#include <string>

namespace platform {

// Debugger output: written to stderr when QUARNEL_TRACE is set, nowhere otherwise.
void trace(const std::string &text);
void tracef(const char *format, ...) __attribute__((format(printf, 1, 2)));
bool traceEnabled();

} // namespace platform
