#include "app/QtNotificationSink.h"

#include "core/settings/PendingSend.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <memory>

namespace {

const QEvent::Type notificationEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class NotificationEvent : public QEvent {
public:
    NotificationEvent(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch,
                      std::shared_ptr<PendingSend> pending)
        : QEvent(notificationEventType), message(message), wParam(wParam), lParam(lParam), epoch(epoch),
          pending(std::move(pending))
    {
    }
    // A send whose event is thrown away unhandled (receiver gone) still lets its worker go.
    ~NotificationEvent() override
    {
        if (pending)
            pending->complete(0);
    }

    const uint32_t message;
    const intptr_t wParam;
    const intptr_t lParam;
    const uint64_t epoch;
    std::shared_ptr<PendingSend> pending;
};

} // namespace

class QtNotificationSink::Receiver : public QObject {
public:
    explicit Receiver(QtNotificationSink *sink) : m_sink(sink) {}

    bool event(QEvent *e) override
    {
        if (e->type() != notificationEventType)
            return QObject::event(e);
        auto *n = static_cast<NotificationEvent *>(e);
        const intptr_t answer = m_sink->deliver(n->message, n->wParam, n->lParam, n->epoch);
        if (n->pending)
            n->pending->complete(answer);
        return true;
    }

private:
    QtNotificationSink *m_sink;
};

QtNotificationSink::QtNotificationSink(Handler handler)
    : m_handler(std::move(handler)), m_receiver(new Receiver(this))
{
}

QtNotificationSink::~QtNotificationSink()
{
    detach();
}

void QtNotificationSink::detach()
{
    QObject *receiver = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = nullptr;
        receiver = m_receiver.data();
        m_receiver.clear();
    }
    if (!receiver)
        return;
    // Deleting the receiver removes its queued events (and lets their senders go).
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

void QtNotificationSink::post(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver.data(),
                                    new NotificationEvent(message, wParam, lParam, m_epoch.load(), nullptr));
}

intptr_t QtNotificationSink::send(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    auto pending = std::make_shared<PendingSend>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_receiver)
            return 0;
        if (m_receiver->thread() == QThread::currentThread()) {
            // On the GUI thread itself: the handler runs here, after the lock is let go.
            pending.reset();
        } else {
            QCoreApplication::postEvent(
                m_receiver.data(), new NotificationEvent(message, wParam, lParam, m_epoch.load(), pending));
        }
    }
    if (!pending)
        return deliver(message, wParam, lParam, m_epoch.load());
    intptr_t answer = 0;
    return pending->wait(answer) ? answer : 0;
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
