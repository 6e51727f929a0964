#pragma once
#include <string>

namespace platform {

// Starts a program as a process of its own: no arguments, no shell, the given working folder, and
// no waiting for it (it is reaped in the background when it ends). It starts with SIGPIPE at its
// default and no signal blocked, whatever this program set for itself. False when it could not be
// started (missing, not executable, no such folder).
bool startProgram(const std::string &program, const std::string &workingFolder);

} // namespace platform
