#pragma once

class Active;

// Which worker (if any) runs on the calling thread. A wait made on a worker's behalf deep down, such
// as a send to the GUI thread, asks here whether that worker has been told to stop, so that a stop
// never waits on the GUI. Threads that never install a worker (the GUI thread) are never stopped.
class CurrentWorker {
public:
    // Installs the worker for the calling thread for the lifetime of the scope.
    class Scope {
    public:
        explicit Scope(const Active *worker);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const Active *m_previous;
    };

    static const Active *get();
    // True when the calling thread runs a worker whose stop has been requested.
    static bool isStopRequested();
};
