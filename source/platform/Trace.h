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
// As warn, but once per run for the key, whatever the text: for a failure whose details vary from
// one time to the next and that is worth telling only once.
void warnOnce(const std::string &key, const std::string &text);
// Forgets which warnings were written, so that each is written again (for tests).
void forgetWarnings();

} // namespace platform
