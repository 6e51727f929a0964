#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// One notification sent from a worker to the GUI thread, waiting for the GUI's answer. The sink
// that carries it to the GUI thread completes it there (or completes it with 0 when the message is
// discarded unhandled); the sending worker waits, and gives up when it is asked to stop.
class PendingSend {
public:
    void complete(intptr_t answer);
    bool isComplete() const;

    // True with the answer once completed; false as soon as the calling thread's worker has been
    // asked to stop (CurrentWorker), checked at least every pollMs.
    bool wait(intptr_t &answer, int pollMs = 20);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_complete = false;
    intptr_t m_answer = 0;
};
