#pragma once
#include <functional>
#include <memory>

class QSocketNotifier;

// The signals that end the program from outside: a desktop session that ends (SIGTERM), Ctrl+C in
// the terminal that started it (SIGINT), that terminal closed (SIGHUP). Their handler only notes the
// signal and writes its number to a pipe that the event loop watches; the program then ends as
// File > Exit ends it. While that end goes on, a second SIGTERM or SIGINT ends the process at once,
// as the signal would have without a handler. SIGHUP never does: a closed terminal sends it more
// than once (the shell passes it on, and the kernel sends it again as the shell ends), and a session
// that ends sends it right after its SIGTERM.
class TerminationSignals {
public:
    // Installs the handlers; one object in the process at a time.
    TerminationSignals();
    // The signals take their default actions again.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Calls onSignal on the event loop's thread with each signal's number, those that came before
    // this call included. Needs the application object.
    void watch(std::function<void(int)> onSignal);
    // Whether one of the signals has come, read at once from the handler's note (the event loop may
    // not have seen it yet).
    static bool received();

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void(int)> m_onSignal;
};
