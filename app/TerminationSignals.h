#pragma once
#include <QPointer>
#include <QSocketNotifier>

#include <chrono>
#include <functional>

// The signals that end the program from outside: a desktop session that ends (SIGTERM), Ctrl+C in
// the terminal that started it (SIGINT), that terminal closed (SIGHUP). Their handler only writes
// the signal's number to a pipe that the event loop watches, and notes that one has come; the
// program then ends as File > Exit ends it. While that end goes on, a second SIGTERM or SIGINT ends
// the process at once, as the signal would have without a handler. SIGHUP never does: a closed
// terminal sends it more than once (the shell passes it on, and the kernel sends it again as the
// shell ends), and a session that ends sends it right after its SIGTERM.
//
// The handlers and their pipe stay until the process ends: a signal that comes once the end is
// done changes nothing up to the exit. A signal that whoever started the program ignored (nohup, a
// job in the background) stays ignored; one they left blocked is let through.
class TerminationSignals {
public:
    // Installs the handlers, once in the process. Made on the main thread before any other thread,
    // so that every thread lets the signals through.
    TerminationSignals();
    // Stops watching the pipe; the handlers stay.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Calls onSignal on the event loop's thread with each signal's number, those that came before
    // this call included. Needs the application object; the watch ends with it.
    void watch(std::function<void(int)> onSignal);
    // Hands on at once, without the event loop, what has come and not been handed on yet.
    void dispatchPending();
    // Waits until the moment given, less when a signal comes; true when one has come. A moment
    // already past only looks.
    static bool waitUntil(std::chrono::steady_clock::time_point end);
    // Whether one of the signals has come, read at once from the handler's note (the event loop may
    // not have seen it yet).
    static bool received();

private:
    QPointer<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
};
