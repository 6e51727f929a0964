#pragma once

namespace platform {

// Opens /dev/null on each of standard input, output and error that whoever started the program left
// closed (some launchers, service managers and CI agents do). Called first thing in main, before
// anything else opens a descriptor: a pipe, pty or file opened later would otherwise take the number
// and receive what is written to standard error, or be read as standard input.
void openClosedStandardDescriptors();

} // namespace platform
