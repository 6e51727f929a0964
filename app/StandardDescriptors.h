#pragma once

// Opens /dev/null on each of standard input, output and error that whoever started the program left
// closed (some launchers and service managers do). Called before anything else opens a descriptor:
// a pipe or file opened later would otherwise take the number and receive what is written to
// standard error, or be read as standard input.
void openClosedStandardDescriptors();
