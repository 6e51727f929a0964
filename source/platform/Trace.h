#pragma once
#include <string>

namespace platform {

// Debugger output: written to stderr when QUARNEL_TRACE is set, nowhere otherwise.
void trace(const std::string &text);
void tracef(const char *format, ...) __attribute__((format(printf, 1, 2)));
bool traceEnabled();

// A warning the engineer needs (a port that cannot be opened, priorities that cannot be raised, a
// library that cannot be loaded): always written to stderr, prefixed "quarnel: ". The same text is
// written once per run, so that a failure met again and again does not flood the terminal.
void warn(const std::string &text);

} // namespace platform
