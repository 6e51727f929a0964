#pragma once
#include "comms/codec/Rs485Encoder.h"
#include "comms/link/CommsDriver.h"
#include "core/base/DataPacket.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A CommsDriver whose device answers as a script says. Frames handed to send() or sendBroadcast()
// are recorded and queued; answerNext() answers the oldest queued one on the calling thread, as
// the driver thread would: a reply (an acknowledgement from the frame's address), a failure after
// the tries, nothing at all, or, for a lost Multi-Message (Incomplete), the restart frame whose
// acknowledgement comes back as the reply with the restart flag set, as the RS485 driver does.
//
// Used from the test thread (answerNext, checkTimer, with the fake clock), or started as a thread
// that answers and checks the manager timer by itself.
class ScriptedCommsDriver : public CommsDriver {
public:
    enum class Answer { Reply, NoReply, Silent, LoseAndRestart };
    using Responder = std::function<Answer(const DataPacket &)>;
    // Sees every frame written to the line (the restart frame too), on the thread that wrote it.
    using Observer = std::function<void(const DataPacket &, bool broadcast)>;

    ScriptedCommsDriver() : CommsDriver(nullptr, nullptr) {}
    ~ScriptedCommsDriver() override { stopAndWait(); }

    void setResponder(Responder responder)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_responder = std::move(responder);
    }
    void setObserver(Observer observer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_observer = std::move(observer);
    }

    void send(const DataPacket &packet, bool expectReply, const std::string &addressText) override
    {
        setAddressText(addressText);
        write(packet, false, expectReply);
    }
    void sendBroadcast(const DataPacket &packet, bool) override { write(packet, true, false); }
    void sendBroadcastTo(const DataPacket &packet, const std::string &addressText) override
    {
        setAddressText(addressText);
        write(packet, true, false);
    }
    // The device an IP frame was last handed to (empty on the serial line).
    std::string lastAddressText()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_addressText;
    }
    bool isMultiMessageRestart() override { return m_restart.load(); }
    void clearMultiMessageRestart() override { m_restart = false; }

    std::vector<DataPacket> sentFrames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent;
    }
    bool hasPending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_pending.empty();
    }
    // How long until the manager timer runs out (0 once it has); nothing while it is stopped.
    std::optional<uint32_t> managerTimerRemaining()
    {
        if (!isTimerRunning())
            return std::nullopt;
        return getTimerRemaining();
    }

    // Answers the oldest queued frame; false when none is queued.
    bool answerNext()
    {
        // Called once a fake millisecond by the harnesses: nothing is built while nothing waits.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_pending.empty())
            return false;
        const Pending next = m_pending.front();
        m_pending.pop_front();
        const Responder responder = m_responder;
        lock.unlock();
        if (next.broadcast) {
            notifyBroadcastSent();
            return true;
        }
        notifyPacketSent();
        if (!next.expectReply)
            return true;
        const Answer answer = responder ? responder(next.packet) : Answer::Reply;
        switch (answer) {
        case Answer::Reply:
            notifyReplyReceived(acknowledgement(next.packet));
            break;
        case Answer::NoReply:
            notifyReplyFailed();
            break;
        case Answer::Silent:
            break;
        case Answer::LoseAndRestart: {
            DataPacket restart;
            Rs485Encoder(&restart).encodeMultiMessageEnd(next.packet[0], false, 0);
            m_restart = true;
            observe(restart, false);
            notifyReplyReceived(acknowledgement(restart));
            break;
        }
        }
        return true;
    }

    static DataPacket acknowledgement(const DataPacket &request)
    {
        DataPacket reply;
        Rs485Encoder(&reply).encodeAcknowledgement(request[0], request[2], request[3]);
        return reply;
    }

protected:
    // As a thread: answers queued frames and runs the manager timer, about once a millisecond.
    int run() override
    {
        while (!isStopRequested()) {
            while (answerNext() && !isStopRequested()) {
            }
            checkTimer();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return 0;
    }

private:
    struct Pending {
        DataPacket packet;
        bool broadcast = false;
        bool expectReply = false;
    };

    void setAddressText(const std::string &addressText)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_addressText = addressText;
    }

    void write(const DataPacket &packet, bool broadcast, bool expectReply)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sent.push_back(packet);
            m_pending.push_back({packet, broadcast, expectReply});
        }
        observe(packet, broadcast);
    }

    void observe(const DataPacket &packet, bool broadcast)
    {
        Observer observer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            observer = m_observer;
        }
        if (observer)
            observer(packet, broadcast);
    }

    std::mutex m_mutex;
    Responder m_responder;
    Observer m_observer;
    std::vector<DataPacket> m_sent;
    std::deque<Pending> m_pending;
    std::string m_addressText;
    std::atomic<bool> m_restart{false};
};
