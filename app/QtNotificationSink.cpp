#include "app/QtNotificationSink.h"

#include "core/settings/Messages.h"
#include "core/settings/PendingSend.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {
const QEvent::Type wakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

// Lives on the GUI thread; each wake-up event drains the queue one message at a time, so a handler
// that runs a nested event loop (a modal box) lets a later wake-up go on in the same order.
class QtNotificationSink::Receiver : public QObject {
public:
    explicit Receiver(QtNotificationSink *sink) : m_sink(sink) {}

    bool event(QEvent *e) override
    {
        if (e->type() != wakeEventType)
            return QObject::event(e);
        m_sink->drain();
        return true;
    }

private:
    QtNotificationSink *m_sink;
};

QtNotificationSink::QtNotificationSink(Handler handler)
    : m_handler(std::move(handler)), m_receiver(new Receiver(this)),
      m_wake(std::make_unique<QEvent>(wakeEventType))
{
}

QtNotificationSink::~QtNotificationSink()
{
    detach();
}

void QtNotificationSink::detach()
{
    QObject *receiver = nullptr;
    std::deque<Item> dropped;
    std::unique_ptr<QEvent> wake;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wake = std::move(m_wake);
        m_handler = nullptr;
        m_attached = false;
        receiver = m_receiver.data();
        m_receiver.clear();
        dropped.swap(m_queue);
        m_waitingStates.clear();
    }
    // Only the GUI thread drains; a detach from elsewhere leaves the batch to the receiver's end.
    if (receiver && receiver->thread() == QThread::currentThread()) {
        for (Item &item : m_batch)
            dropped.push_back(std::move(item));
        m_batch.clear();
    }
    // Workers waiting in a send get their answer: none.
    for (Item &item : dropped)
        if (item.pending)
            item.pending->complete(0);
    if (!receiver)
        return;
    if (receiver->thread() == QThread::currentThread())
        delete receiver;
    else
        receiver->deleteLater();
}

uint64_t QtNotificationSink::nextEpoch()
{
    return ++m_epoch;
}

uint64_t QtNotificationSink::epoch() const
{
    return m_epoch.load();
}

bool QtNotificationSink::isLatestState(uint32_t message)
{
    switch (message) {
    case WM_LOG_ENTRIES_WAITING:
    case WM_SEQUENCE_ENDED:
    case WM_DEVICE_UPDATE:
    case WM_PACKET_SENT:
    case WM_PACKET_RECEIVED:
        return true;
    default:
        return message >= WM_IP_DEVICE_UPDATE_FIRST && message <= WM_IP_DEVICE_UPDATE_LAST;
    }
}

QtNotificationSink::StateKey QtNotificationSink::stateKey(const Item &item)
{
    // The log display takes every waiting entry whatever the count it was told.
    if (item.message == WM_LOG_ENTRIES_WAITING)
        return {item.message, 0, 0, item.epoch};
    return {item.message, item.wParam, item.lParam, item.epoch};
}

uint64_t QtNotificationSink::droppedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

bool QtNotificationSink::enqueue(Item item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_receiver)
        return false;
    if (!item.pending) {
        // An equal notification still waits: it will show the state as it is by then.
        if (isLatestState(item.message) && !m_waitingStates.insert(stateKey(item)).second)
            return true;
        if (m_queue.size() >= maxQueued) {
            if (isLatestState(item.message))
                m_waitingStates.erase(stateKey(item));
            if (m_dropped++ == 0)
                platform::trace("The window's notification queue is full: notifications are dropped");
            return false;
        }
    }
    m_queue.push_back(std::move(item));
    // One wake-up waits in Qt's queue at a time, however many messages stand behind it.
    if (!m_wakeQueued && m_wake) {
        m_wakeQueued = true;
        QCoreApplication::postEvent(m_receiver.data(), m_wake.release());
    }
    return true;
}

void QtNotificationSink::post(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    enqueue({message, wParam, lParam, m_epoch.load(), nullptr});
}

intptr_t QtNotificationSink::send(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    bool onGuiThread = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_receiver)
            return 0;
        onGuiThread = m_receiver->thread() == QThread::currentThread();
    }
    // On the GUI thread itself the handler runs here: the GUI never waits on itself.
    if (onGuiThread)
        return deliver(message, wParam, lParam, m_epoch.load());
    auto pending = std::make_shared<PendingSend>();
    if (!enqueue({message, wParam, lParam, m_epoch.load(), pending}))
        return 0;
    intptr_t answer = 0;
    return pending->wait(answer) ? answer : 0;
}

void QtNotificationSink::drain()
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_wake)
            m_wake = std::make_unique<QEvent>(wakeEventType);
        m_wakeQueued = false;
        handler = m_handler;
    }
    for (;;) {
        if (m_batch.empty()) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_batch.swap(m_queue);
            if (m_batch.empty())
                return;
            // Taken for handling: a change from now on is news again.
            m_waitingStates.clear();
        }
        // Taken from the batch before it runs: a nested drain goes on with the next one.
        Item item = std::move(m_batch.front());
        m_batch.pop_front();
        const intptr_t answer =
            handler && m_attached.load() ? handler(item.message, item.wParam, item.lParam, item.epoch) : 0;
        if (item.pending)
            item.pending->complete(answer);
    }
}

intptr_t QtNotificationSink::deliver(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        handler = m_handler;
    }
    return handler ? handler(message, wParam, lParam, epoch) : 0;
}
