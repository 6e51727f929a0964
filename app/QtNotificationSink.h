#pragma once
#include "core/settings/NotificationSink.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

// The Qt end of the worker-to-window channel. Posts join one queue that the GUI thread drains in
// order (one Qt event wakes it for a whole burst); a send from a worker posts the same event and waits for
// the handler's answer (the wait ends early when the worker is asked to stop); a send made on the GUI thread
// calls the handler directly, so the GUI never waits on itself. Every event carries the mode epoch current
// when it was made, so the window can drop what an earlier mode left in the queue.
//
// A peer that floods the link must not flood the window. The notifications that only say "look
// again" (a device's state changed, log entries wait, a frame went or came for the lamps, the
// manager's sequence ended, which a device's own Status Reply tells in idle) are latest-state-wins:
// while one is still waiting, an equal one is not queued again, since the handler reads the state
// as it is when it runs. And the queue has a bound, as a window's
// message queue has: a post beyond it is lost, as a failed post is.
class PendingSend;
class QEvent;

class QtNotificationSink : public NotificationSink {
public:
    // What the window does with one message: (message, wParam, lParam, epoch) -> answer.
    using Handler = std::function<intptr_t(uint32_t, intptr_t, intptr_t, uint64_t)>;

    // Must be made on the GUI thread: its events are delivered on the thread that made it.
    explicit QtNotificationSink(Handler handler);
    ~QtNotificationSink() override;
    QtNotificationSink(const QtNotificationSink &) = delete;
    QtNotificationSink &operator=(const QtNotificationSink &) = delete;

    // Posts waiting at most; a post beyond them is dropped.
    static constexpr std::size_t maxQueued = 10'000;

    void post(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    intptr_t send(uint32_t message, intptr_t wParam, intptr_t lParam) override;

    // The window is going: everything after this (and everything still queued) is dropped, and a
    // worker waiting in a send gets 0.
    void detach();

    // A new mode starts: notifications made from now on carry the new epoch.
    uint64_t nextEpoch();
    uint64_t epoch() const;

    // Posts dropped because the queue was full.
    uint64_t droppedCount() const;
    // A notification whose waiting copy stands for any number of equal ones.
    static bool isLatestState(uint32_t message);

private:
    class Receiver;
    friend class Receiver;
    struct Item {
        uint32_t message = 0;
        intptr_t wParam = 0;
        intptr_t lParam = 0;
        uint64_t epoch = 0;
        std::shared_ptr<PendingSend> pending; // a send's answer goes here
    };
    // What makes two latest-state notifications equal.
    using StateKey = std::tuple<uint32_t, intptr_t, intptr_t, uint64_t>;
    static StateKey stateKey(const Item &item);

    bool enqueue(Item item);
    void drain();
    intptr_t deliver(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch);

    mutable std::mutex m_mutex;
    Handler m_handler;
    QPointer<QObject> m_receiver;
    std::deque<Item> m_queue;
    // The latest-state notifications in the queue, not yet taken by the GUI thread.
    std::set<StateKey> m_waitingStates;
    uint64_t m_dropped = 0;
    bool m_wakeQueued = false;
    // The wake-up event a worker posts next, made on the GUI thread: Qt hands a posted event over
    // under a lock of its own that ThreadSanitizer cannot see, so the GUI thread only reads an event
    // it made itself, and everything a worker leaves for it passes our own lock.
    std::unique_ptr<QEvent> m_wake;
    std::deque<Item> m_batch; // taken from the queue by the GUI thread; only it touches this
    std::atomic<bool> m_attached{true};
    std::atomic<uint64_t> m_epoch{0};
};
