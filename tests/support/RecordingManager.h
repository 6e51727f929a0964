#pragma once
#include "comms/link/CommsManager.h"
#include "support/Patience.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

// A mode manager that only records what its driver tells it, with the time of each call, and can
// run a test's reaction on the driver's thread (to send the next frame from a callback).
class RecordingManager : public CommsManager {
public:
    enum class Call { broadcastSent, replyFailed, unsolicited, replyReceived, timerExpired, packetSent };
    struct Record {
        Call call;
        DataPacket packet;
        std::chrono::steady_clock::time_point at;
    };

    explicit RecordingManager(CommsDriver *driver, LinkType linkType = ltRS485)
        : CommsManager(driver, linkType)
    {
    }

    void abort() override {}
    void onBroadcastSent() override { record(Call::broadcastSent, DataPacket()); }
    void onReplyFailed() override { record(Call::replyFailed, DataPacket()); }
    void onUnsolicitedMessage(const DataPacket &packet) override { record(Call::unsolicited, packet); }
    void onReplyReceived(const DataPacket &packet) override { record(Call::replyReceived, packet); }
    void onTimerExpired() override { record(Call::timerExpired, DataPacket()); }
    void onPacketSent() override { record(Call::packetSent, DataPacket()); }

    // Writes a frame into the manager's packet and hands it to the driver.
    void sendFrame(const std::vector<uint8_t> &bytes, bool expectReply)
    {
        m_packet.clear();
        m_packet.appendBytes(bytes.data(), static_cast<int>(bytes.size()));
        sendPacket(expectReply);
    }
    void sendBroadcastFrame(const std::vector<uint8_t> &bytes)
    {
        m_packet.clear();
        m_packet.appendBytes(bytes.data(), static_cast<int>(bytes.size()));
        sendBroadcast();
    }

    // Runs on the driver's thread after each call is recorded.
    void setReaction(std::function<void(Call, const DataPacket &)> reaction)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reaction = std::move(reaction);
    }

    std::vector<Record> records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    std::size_t count(Call call) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t n = 0;
        for (const Record &r : m_records)
            n += r.call == call;
        return n;
    }
    std::vector<DataPacket> packets(Call call) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<DataPacket> result;
        for (const Record &r : m_records)
            if (r.call == call)
                result.push_back(r.packet);
        return result;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.clear();
    }
    // Waits (real time, bounded) until n calls of that kind have been recorded.
    bool waitFor(Call call, std::size_t n = 1, int timeoutMs = patientWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            std::size_t k = 0;
            for (const Record &r : m_records)
                k += r.call == call;
            return k >= n;
        });
    }

private:
    void record(Call call, const DataPacket &packet)
    {
        std::function<void(Call, const DataPacket &)> reaction;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records.push_back({call, packet, std::chrono::steady_clock::now()});
            reaction = m_reaction;
        }
        m_changed.notify_all();
        if (reaction)
            reaction(call, packet);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Record> m_records;
    std::function<void(Call, const DataPacket &)> m_reaction;
};
