/*
 * Stands in for a notification target. Both post and send append a Message to one list under the
 * mutex, flagged by sent, and wake any waitFor caller. send then returns the answer last given to
 * setSendAnswer, which is 0 until set. Tests read copies through messages or count. clear empties
 * the list but keeps the answer.
 */
#pragma once
#include "core/settings/NotificationSink.h"
#include "support/Patience.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Records every notification; send() answers with a configurable value.
class RecordingSink : public NotificationSink {
public:
    struct Message {
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
        bool sent;
    };

    void post(uint32_t message, intptr_t wParam, intptr_t lParam) override
    {
        record({message, wParam, lParam, false});
    }
    intptr_t send(uint32_t message, intptr_t wParam, intptr_t lParam) override
    {
        // The message is recorded and waiters are woken before the answer is read, so a test
        // waiting on it sees it even while send is still returning.
        record({message, wParam, lParam, true});
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sendAnswer;
    }

    void setSendAnswer(intptr_t answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sendAnswer = answer;
    }
    std::vector<Message> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::size_t count(uint32_t message) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t n = 0;
        for (const auto &m : m_messages)
            n += m.message == message;
        return n;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.clear();
    }
    // Waits (real time, bounded) until a message with this number has arrived.
    bool waitFor(uint32_t message, int timeoutMs = patientWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked on entry and on each wake, so a message that arrived before the
        // call returns true at once. The result is false only when the timeout passes first.
        return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const auto &m : m_messages)
                if (m.message == message)
                    return true;
            return false;
        });
    }

private:
    void record(const Message &m)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(m);
        }
        m_arrived.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Message> m_messages;
    intptr_t m_sendAnswer = 0;
};
