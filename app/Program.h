#pragma once
#include <chrono>
#include <functional>
#include <string>

class TFormMain;

// What a test may add to the program's own run; the program itself runs with none of it.
struct ProgramHooks {
    // The single-instance lock file in place of this user's own.
    std::string lockPath;
    // Called when the main window has been made, before its start-up (the splash) runs.
    std::function<void()> whenStarting;
    // Called in each of the splash's pauses, once the display's events are handled, before it waits,
    // with the moment the pause ends: the pause then waits until the moment it gives back.
    using Moment = std::chrono::steady_clock::time_point;
    std::function<Moment(Moment)> whenPausing;
    // Called when the start-up has run, before the main loop begins.
    std::function<void()> whenStarted;
    // Called once, on the window's thread, when the main loop has begun.
    std::function<void(TFormMain &)> whenRunning;
    // Called when the end that a signal asked for begins, before the mode is left.
    std::function<void()> whenEndingOnSignal;
};

// Quarnel from start to end: one copy per user, the main window and its loop, and the end, whether
// File > Exit or a signal asked for it. The process's exit status.
int runProgram(int argc, char *argv[], const ProgramHooks &hooks = {});
