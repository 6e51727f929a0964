#pragma once
#include "core/settings/NotificationSink.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The Qt end of the worker-to-window channel. Posts join one queue that the GUI thread drains in
// order (one Qt event wakes it for a whole burst); a send from a worker posts the same event and waits for
// the handler's answer (the wait ends early when the worker is asked to stop); a send made on the GUI thread
// calls the handler directly, so the GUI never waits on itself. Every event carries the mode epoch current
// when it was made, so the window can drop what an earlier mode left in the queue.
class PendingSend;

class QtNotificationSink : public NotificationSink {
public:
    // What the window does with one message: (message, wParam, lParam, epoch) -> answer.
    using Handler = std::function<intptr_t(uint32_t, intptr_t, intptr_t, uint64_t)>;

    // Must be made on the GUI thread: its events are delivered on the thread that made it.
    explicit QtNotificationSink(Handler handler);
    ~QtNotificationSink() override;
    QtNotificationSink(const QtNotificationSink &) = delete;
    QtNotificationSink &operator=(const QtNotificationSink &) = delete;

    void post(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    intptr_t send(uint32_t message, intptr_t wParam, intptr_t lParam) override;

    // The window is going: everything after this (and everything still queued) is dropped, and a
    // worker waiting in a send gets 0.
    void detach();

    // A new mode starts: notifications made from now on carry the new epoch.
    uint64_t nextEpoch();
    uint64_t epoch() const;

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

    bool enqueue(Item item);
    void drain();
    intptr_t deliver(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch);

    std::mutex m_mutex;
    Handler m_handler;
    QPointer<QObject> m_receiver;
    std::deque<Item> m_queue;
    bool m_wakeQueued = false;
    std::deque<Item> m_batch; // taken from the queue by the GUI thread; only it touches this
    std::atomic<bool> m_attached{true};
    std::atomic<uint64_t> m_epoch{0};
};
